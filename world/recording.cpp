/*
 * Records a game as its events and plays it back by feeding them through the same do list. When
 * recording, RecordFrameEvents copies the current frame's pending entries from DoEventList to the
 * stream. When playing back, PlaybackFrameEvents first looks for a reason to stop, then reads one
 * block into DoEventList, executes what is due and drops the executed head. Both sides share the
 * one Stream pointer and GameFrame, and a cleared GameRunning is how playback ends. The header
 * functions turn the start settings into a fixed byte layout and back.
 */
#include "world/recording.h"

#include <cstring>

#include "core/byte_order.h"
#include "world/event_execute.h"
#include "world/event_lists.h"
#include "world/front_end_services.h"
#include "world/game_check.h"
#include "world/game_session.h"
#include "world/world_text.h"

namespace {

// Borrowed: nothing here deletes it. Null makes recording do nothing and makes a playback stop
// when it comes to read a block.
RecordingStream* Stream = nullptr;

// A FrameInfo event whose lead is 32 or more is flagged executed without its check being compared.
constexpr int kPlaybackLeadLimit = 32;

// Needs a stream: RecordFrameEvents tests for null before it calls this.
void WriteI32(int32_t value) {
    uint8_t bytes[4];
    WriteLittle32(bytes, static_cast<uint32_t>(value));
    Stream->Write(bytes, 4);
}

// Reads the frame's event block into the do list; false on a short read.
bool ReadFrameBlock() {
    uint8_t bytes[4];
    if (Stream->Read(bytes, 4) != 4) return false;
    const int32_t count = static_cast<int32_t>(ReadLittle32(bytes));
    // A block that ends early leaves the events already read in the do list; the caller stops the
    // game on false. A count of 0 is a good block with nothing to add.
    for (int32_t i = 0; i < count; ++i) {
        GameEvent event;
        if (Stream->Read(event.bytes, kEventSize) != kEventSize) return false;
        // ExecutePlayedBack passes over flagged events, so the flag is cleared whatever the stream
        // held.
        event.SetExecuted(false);
        AddToDoList(event);
    }
    return true;
}

// A recording out of step ends the program with a failure status after its message.
void StopOutOfStep() {
    FrontEnd().show_mouse();
    WorldMessageBox(kPlaybackTooLateText, 37, 0);
    // Cleared before the exit call, and the caller also answers false, so no further event
    // executes if exit_program returns.
    GameRunning = false;
    FrontEnd().exit_program(kPlaybackOutOfStepExitCode);
}

// Executes the due events of the players in order; false when the playback stopped.
bool ExecutePlayedBack(bool multiplayer) {
    // Multiplayer walks the list once per player, so events run in PlayerIds order and, within a
    // player, in list order. With players A and B and a list of B1, A1, B2, the order is A1, B1,
    // B2. Single player makes one pass and ignores the sender.
    const int players = multiplayer ? PlayerCount : 1;
    for (int p = 0; p < players; ++p) {
        for (int32_t i = 0; i < DoEventList.Count(); ++i) {
            GameEvent& event = DoEventList.At(i);
            if (multiplayer && (p >= kMaxPlayers || event.Sender() != PlayerIds[p])) continue;
            // Events for a later frame stay in the list unflagged and are looked at again when
            // their frame comes.
            if (event.Frame() > GameFrame || event.Executed()) continue;
            const EventType type = event.Type();
            // In multiplayer an unexecuted event from an earlier frame means the playback has lost
            // step. FrameInfo is exempt, and in single player a late event simply executes.
            if (multiplayer && event.Frame() < GameFrame && type != EventType::FrameInfo) {
                StopOutOfStep();
                return false;
            }
            // Options events have no effect in a playback; they are only flagged as done.
            if (type == EventType::Options) {
            } else if (type == EventType::Exit) {
                // In multiplayer an Exit from another player is flagged but not executed.
                if (!multiplayer || event.Sender() == PlayerId) ExecuteEvent(event);
            } else if (type == EventType::FrameInfo && multiplayer) {
                // The event carries the sender's check for the frame `lead` frames before its own.
                // Frame 100 with a lead of 3 is compared with the history entry of frame 97,
                // wrapped to the history's size.
                const uint8_t lead = event.U8(event_field::kLead);
                if (lead < kPlaybackLeadLimit &&
                    GameCheckHistory[(event.Frame() - lead) % kGameCheckHistorySize] !=
                        event.U32(event_field::kCheck)) {
                    FrontEnd().show_mouse();
                    WorldMessageBox(kPlaybackOutOfSyncText, 37, 0);
                    GameRunning = false;
                    return false;
                }
            } else if (type != EventType::FrameInfo) {
                ExecuteEvent(event);
            }
            event.SetExecuted(true);
        }
    }
    return true;
}

}  // namespace

void SetRecordingStream(RecordingStream* stream) { Stream = stream; }
RecordingStream* CurrentRecordingStream() { return Stream; }

// Call this before the frame's events execute, since executed entries are skipped. In multiplayer
// it must not be called for frame 0, because playback reads no block there.
void RecordFrameEvents() {
    if (!Stream) return;
    int32_t count = 0;
    for (int32_t i = 0; i < DoEventList.Count(); ++i) {
        const GameEvent& event = DoEventList.At(i);
        if (event.Frame() == GameFrame && !event.Executed()) ++count;
    }
    // The count goes first, hence two passes whose conditions must stay the same. A frame without
    // events still writes a 0, which keeps later blocks lined up; two events make 4 + 2 * 13 = 30
    // bytes.
    WriteI32(count);
    for (int32_t i = 0; i < DoEventList.Count(); ++i) {
        const GameEvent& event = DoEventList.At(i);
        if (event.Frame() == GameFrame && !event.Executed()) Stream->Write(event.bytes, kEventSize);
    }
}

void PlaybackFrameEvents() {
    if (FrontEnd().key_pressed()) {
        GameRunning = false;
        return;
    }
    int32_t x = 0, y = 0;
    FrontEnd().mouse_position(&x, &y);
    // Frame 0 only takes the starting mouse position, stored below; from frame 1 a difference in
    // either coordinate stops the playback.
    if (GameFrame >= 1 && (x != ThePlay.playback_mouse_x || y != ThePlay.playback_mouse_y)) {
        GameRunning = false;
        return;
    }
    ThePlay.playback_mouse_x = x;
    ThePlay.playback_mouse_y = y;

    const bool multiplayer = IsMultiplayer();
    // The single-player game never computed a check, so computing one here would draw a random
    // number the recorded game never drew.
    if (multiplayer) ComputeAndStoreGameCheck();
    // The check for frame 0 has still been computed above, though the recording holds no block to
    // read.
    if (multiplayer && GameFrame == 0) return;
    if (!Stream || !ReadFrameBlock()) {
        GameRunning = false;
        return;
    }
    if (!ExecutePlayedBack(multiplayer)) return;
    // Removal waits until all players' passes are over, because they walk the list by index.
    RemoveExecutedHead();
}

// The offsets are the file format: they must follow the field order of ReadRecordingHeaderFrom
// without gaps. The last field starts at 83 and takes 18 bytes, which gives the 101 of kSize.
void EncodeRecordingHeader(const RecordingHeader& h, uint8_t out[RecordingHeader::kSize]) {
    out[0] = h.game_type;
    out[1] = h.serial_link_kind;
    WriteLittle32(out + 2, static_cast<uint32_t>(h.tech_level));
    std::memcpy(out + 6, h.player_name, 12);
    WriteLittle32(out + 18, static_cast<uint32_t>(h.preferred_color));
    WriteLittle32(out + 22, static_cast<uint32_t>(h.player_color));
    out[26] = h.player_house;
    out[27] = h.player_id;
    const int32_t settings[] = {h.player_count,        h.bases_on,  h.credits, h.mineral_on, h.crates_on,
                                h.computer_players_on, h.unit_count};
    // Seven values of 4 bytes fill offsets 28 to 55, so another setting would shift everything
    // from player_ids on.
    for (int i = 0; i < 7; ++i) WriteLittle32(out + 28 + 4 * i, static_cast<uint32_t>(settings[i]));
    std::memcpy(out + 56, h.player_ids, 6);
    std::memcpy(out + 62, h.player_houses, 6);
    WriteLittle32(out + 68, h.random_seed);
    WriteLittle32(out + 72, static_cast<uint32_t>(h.scenario_number));
    out[76] = h.scenario_player;
    out[77] = h.scenario_direction;
    out[78] = h.campaign_side;
    WriteLittle32(out + 79, h.special_options);
    std::memcpy(out + 83, h.game_options, RecordingHeader::kOptionsSize);
}

bool WriteRecordingHeaderTo(RecordingStream& stream, const RecordingHeader& header) {
    uint8_t bytes[RecordingHeader::kSize];
    EncodeRecordingHeader(header, bytes);
    return stream.Write(bytes, RecordingHeader::kSize) == RecordingHeader::kSize;
}

int ReadRecordingHeaderFrom(RecordingStream& stream, RecordingHeader& h) {
    int total = 0;
    bool cut = false;
    // Each field is read with its own width; after the first short read the rest stay as they were.
    auto bytes = [&](void* target, int width) {
        // Sized for the widest field, the 18 option bytes; a wider field needs a larger buffer.
        uint8_t buffer[RecordingHeader::kOptionsSize];
        if (cut || stream.Read(buffer, width) != width) {
            cut = true;
            return false;
        }
        std::memcpy(target, buffer, static_cast<size_t>(width));
        // Only whole fields count. A stream of 20 bytes answers 18: the first four fields fit, and
        // the 2 bytes left of preferred_color are dropped.
        total += width;
        return true;
    };
    auto u32 = [&](uint32_t& value) {
        uint8_t buffer[4];
        if (bytes(buffer, 4)) value = ReadLittle32(buffer);
    };
    auto i32 = [&](int32_t& value) {
        // Starts from the present value, so a failed read writes the same value back.
        uint32_t raw = static_cast<uint32_t>(value);
        u32(raw);
        value = static_cast<int32_t>(raw);
    };
    bytes(&h.game_type, 1);
    bytes(&h.serial_link_kind, 1);
    i32(h.tech_level);
    bytes(h.player_name, 12);
    i32(h.preferred_color);
    i32(h.player_color);
    bytes(&h.player_house, 1);
    bytes(&h.player_id, 1);
    // Same order as the settings array in EncodeRecordingHeader.
    for (int32_t* field : {&h.player_count, &h.bases_on, &h.credits, &h.mineral_on, &h.crates_on,
                           &h.computer_players_on, &h.unit_count})
        i32(*field);
    bytes(h.player_ids, 6);
    bytes(h.player_houses, 6);
    u32(h.random_seed);
    i32(h.scenario_number);
    bytes(&h.scenario_player, 1);
    bytes(&h.scenario_direction, 1);
    bytes(&h.campaign_side, 1);
    u32(h.special_options);
    bytes(h.game_options, RecordingHeader::kOptionsSize);
    return total;
}
