/*
 * Carries each frame's view position and selection between the game and a recording stream.
 * RecordViewAndSelection writes and ReplayViewAndSelection reads one layout: view, count and
 * selection sum in 32 bits each, then one 16-bit target per object, so the two must change
 * together. A header comes before the first frame in both directions. Recording goes to whichever
 * stream is current, while playback reads straight from RecordFile.
 */
#include "interface/recording.h"

#include <cstring>

#include "core/byte_order.h"
#include "interface/game_options.h"
#include "objects/combat_object.h"
#include "objects/game_object.h"
#include "objects/target.h"
#include "world/cell_map.h"
#include "world/game_session.h"
#include "world/game_state.h"
#include "world/scenario.h"
#include "world/tactical_map.h"

RecordingRunState TheRecording;

namespace {

// RECORD.BIN as the stream the frame steps write to and read from.
class RecordFileStreamOf : public RecordingStream {
  public:
    int32_t Read(void* buffer, int32_t count) override { return RecordFile.Read(buffer, count); }
    int32_t Write(const void* buffer, int32_t count) override { return RecordFile.Write(buffer, count); }
};
RecordFileStreamOf TheRecordStream;

bool ReadExactly(void* buffer, int32_t count) { return RecordFile.Read(buffer, count) == count; }

void EndPlayback() { GameRunning = false; }

// A short read gives 0, which is also a possible value, so callers test `ok` before they use the
// result.
int32_t Read32(bool& ok) {
    uint8_t bytes[4];
    ok = ReadExactly(bytes, 4);
    return ok ? static_cast<int32_t>(ReadLittle32(bytes)) : 0;
}

void Write32(RecordingStream& stream, uint32_t value) {
    uint8_t bytes[4];
    WriteLittle32(bytes, value);
    stream.Write(bytes, 4);
}

// The selected objects' Targets, each taken as 16 bits, added up in 32 bits.
uint32_t SelectionTargetSum() {
    // Addition ignores order: targets 0x0102 and 0x0203 give 0x0305 whichever was selected first.
    uint32_t sum = 0;
    for (int32_t i = 0; i < SelectedList.Count(); ++i)
        sum += static_cast<uint16_t>(SelectedList[i]->AsTarget());
    return sum;
}

}  // namespace

void ReadRecordedOptions(const uint8_t* record) { Options.ReadRecord(record); }
void WriteCurrentOptions(uint8_t* record) { Options.WriteRecord(record); }

RecordingStream& RecordFileStream() { return TheRecordStream; }

bool StartRecordingPlayback() {
    PlaybackOn = 1;
    // Closing first makes ReadRecordingHeader open the file anew and so read from its start.
    RecordFile.Close();
    return ReadRecordingHeader();
}

void EndRecordingPlayback() {
    RecordFile.Close();
    // A stream other than the file's own, as StartRecordingTo can set, stays attached.
    if (CurrentRecordingStream() == &TheRecordStream) SetRecordingStream(nullptr);
}

void ReplayViewAndSelection() {
    bool ok = false;
    const Coordinate view = static_cast<Coordinate>(Read32(ok));
    if (!ok) return EndPlayback();
    TacticalMapBase* const map = GameTacticalMap();
    if (map != nullptr && view != map->TacticalPosition()) map->SetTacticalPosition(view);

    const uint32_t count = static_cast<uint32_t>(Read32(ok));
    if (!ok) return EndPlayback();
    // A count larger than the rest of the file can hold cannot be a recording's.
    const int32_t left = RecordFile.Size() - RecordFile.Seek(0, 1);
    // The sum is still unread here, so the bound is loose: with 10 bytes left a count of 5 passes,
    // though only 3 targets follow the sum, and the short read in the loop ends the playback
    // instead.
    if (count > static_cast<uint32_t>(left < 0 ? 0 : left) / 2) return EndPlayback();

    const uint32_t sum = SelectionTargetSum();
    const uint32_t recorded_sum = static_cast<uint32_t>(Read32(ok));
    if (!ok) return EndPlayback();
    const bool changed = sum != recorded_sum;
    if (changed) UnselectAll();

    // The first object of the recorded selection answers.
    VoiceReply reply = VoiceReply::Spoken;
    // The targets are read even when the selection is unchanged, to leave the file at the frame's
    // events.
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t bytes[2];
        if (!ReadExactly(bytes, 2)) return EndPlayback();
        GameObject* const object = TargetToObject(ReadLittle16(bytes));
        if (object != nullptr && changed) {
            object->Select(reply);
            reply = VoiceReply::Silent;
        }
    }
    if (GameMap != nullptr) GameMap->Render();
}

bool StartRecordingTo(RecordingStream& stream) {
    // The header goes out before the stream is attached; on failure neither the current stream nor
    // RecordOn has changed.
    if (!WriteRecordingHeaderTo(stream, CurrentRecordingHeader())) return false;
    SetRecordingStream(&stream);
    RecordOn = 1;
    return true;
}

bool StartRecording(const char* name) {
    RecordFile.Close();
    RecordFile.SetName(name);
    if (!RecordFile.Open(FileRights::Write)) return false;
    if (StartRecordingTo(TheRecordStream)) return true;
    RecordFile.Close();
    return false;
}

void RecordViewAndSelection() {
    RecordingStream* const stream = CurrentRecordingStream();
    if (RecordOn == 0 || stream == nullptr) return;
    const TacticalMapBase* const map = GameTacticalMap();
    // Without a map a zero still fills the field, which keeps the layout fixed.
    Write32(*stream, map != nullptr ? static_cast<uint32_t>(map->TacticalPosition()) : 0);
    Write32(*stream, static_cast<uint32_t>(SelectedList.Count()));
    Write32(*stream, SelectionTargetSum());
    for (int32_t i = 0; i < SelectedList.Count(); ++i) {
        uint8_t bytes[2];
        WriteLittle16(bytes, static_cast<uint16_t>(SelectedList[i]->AsTarget()));
        stream->Write(bytes, 2);
    }
}

void StopRecording() {
    RecordOn = 0;
    SetRecordingStream(nullptr);
    RecordFile.Close();
}
