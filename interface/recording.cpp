#include "interface/recording.h"

GameFile RecordFile;

bool ReadRecordingHeader() { return false; }
bool RecordingHeaderValid(const RecordingHeader&, const char**) { return false; }
RecordingHeader CurrentRecordingHeader() { return RecordingHeader{}; }
bool StartRecordingPlayback() { return false; }
void EndRecordingPlayback() {}
void ReplayViewAndSelection() {}
bool StartRecording(const char*) { return false; }
void RecordViewAndSelection() {}
void StopRecording() {}
