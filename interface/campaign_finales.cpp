#include "interface/campaign_finales.h"

void PlayTrailers() {}
void PlayKelEnding() {}
void PlayZurEnding() {}
int32_t ZurEndingChoiceAt(int32_t, int32_t) { return 0; }
