#pragma once

#include <cstdint>

// The counters the lockstep (world/lockstep.h) keeps of a multiplayer game, apart from its step so
// that the events it executes (world/event_execute.h) can reach them: RESPONSE_TIME sets the lead.

// How far another player has come: the frame it has reached (-1 before its first packet of the
// game), the highest command count it has reported and the commands received from it.
struct PeerProgress {
    int32_t frame = -1;
    uint16_t reported = 0;
    uint16_t received = 0;
};
constexpr int kMaxPeers = 5;

// The lockstep's state for one game (HACKING.md, "The lifetimes of the game's state"). The names
// callers use stand for the members.
struct LockstepState {
    // The lead of a multiplayer event, in frames. The multiplayer setup sets it at game start; during
    // a game only the RESPONSE_TIME event changes it.
    int32_t frame_lead = 3;
    // The counters of the game, put back as its first synchronisation begins (ResetLockstepCounters).
    struct Counters {
        // One entry per connection in the transport's order (entries above a dropped connection move
        // down); a serial game uses the first.
        PeerProgress peers[kMaxPeers] = {};
        // The events this machine has sent in the game so far.
        uint16_t sent_commands = 0;
        // Set at the start of the first frame; cleared when a FRAMESYNC arrives whose check differs.
        bool scenario_in_sync = true;
        // The records received from other players in this game that were refused: not the sender's
        // own, of a type this program never sends, one only the host sends from another player, a lead
        // outside the game's, or a frame that is past or farther ahead than the lockstep holds. Each is
        // dropped alone (a refused FRAMEINFO or FRAMESYNC takes its packet with it) and the game goes
        // on.
        uint32_t refused_records = 0;
    } counters;
};
extern LockstepState TheLockstep;

inline int32_t& FrameLead = TheLockstep.frame_lead;
inline PeerProgress (&PeerProgressList)[kMaxPeers] = TheLockstep.counters.peers;
inline uint16_t& SentCommandCount = TheLockstep.counters.sent_commands;
inline bool& ScenarioInSync = TheLockstep.counters.scenario_in_sync;
inline uint32_t& RefusedRecords = TheLockstep.counters.refused_records;

// The counters of a game back to their start; the frame lead stays as the setup set it.
void ResetLockstepCounters();

// The least frame lead the host's RESPONSE_TIME may set.
constexpr int kSerialLeadFloor = 5;
constexpr int kNetworkLeadFloor = 2;
// The frame leads of the game: a lead of 32 or more would reach past the game check history, so that
// no FRAMEINFO of its could be compared. A record whose lead lies outside is refused.
constexpr int kFrameLeadLeast = 1;
constexpr int kFrameLeadMost = 31;
// The farthest frame ahead of the current one that a peer's record may be stamped for: a peer runs at
// most one lead ahead and stamps its events one lead further.
constexpr int kFarthestRecordFrames = 2 * kFrameLeadMost + 2;
