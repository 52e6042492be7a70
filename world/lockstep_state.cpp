#include "world/lockstep_state.h"

int32_t FrameLead = 3;
PeerProgress PeerProgressList[kMaxPeers];
uint16_t SentCommandCount = 0;
bool ScenarioInSync = true;
uint32_t RefusedRecords = 0;
