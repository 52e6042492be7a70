/*
 * Keeps the machines of a multiplayer game in step, one call per game frame, over a serial or a
 * network transport. A step stores the game check, sends the outgoing events under a FRAMEINFO,
 * waits until no peer is too far behind and each announced command has arrived, then executes the
 * frame's events in the same player order everywhere. Received packets are checked record by
 * record before they reach DoEventList and move the sender's entry in PeerProgressList, which the
 * wait reads. Frame 0 first exchanges FRAMESYNCs and compares the scenarios. A transport must be
 * set before a step does anything.
 */
#include "world/lockstep.h"

#include <algorithm>
#include <cstring>

#include "core/text_style.h"
#include "platform/timer_service.h"
#include "world/event_execute.h"
#include "world/event_lists.h"
#include "world/front_end_services.h"
#include "world/game_check.h"
#include "world/game_session.h"
#include "world/recording.h"
#include "world/world_text.h"

namespace {

LockstepTransport* Transport = nullptr;

// Packets are built in and read into this buffer; a transport's own limit may be smaller.
constexpr int kPacketBufferSize = 1024;
uint8_t PacketBuffer[kPacketBufferSize];
// The records of a received packet that passed the check of their sender and side.
uint8_t CheckedBuffer[kPacketBufferSize];

// These times are in ticks, which the wait boxes turn into seconds by dividing by 60: 3600 is a
// minute for the first synchronisation, 120 is two seconds between FRAMESYNCs, and 900 is fifteen
// seconds for a silent peer.
constexpr uint32_t kFirstSyncTimeout = 3600;
constexpr uint32_t kFirstSyncResend = 120;
constexpr uint32_t kFirstSyncBoxDelay = 180;
constexpr uint32_t kPeerTimeout = 900;
constexpr uint32_t kWaitBoxFloor = 180;
constexpr int kSerialPacketsPerPass = 5;
constexpr int kRetuneInterval = 128;
constexpr int kRetuneCommandFloor = 5;
constexpr int kHistoryLeadLimit = 32;

// The serial link's setup commands, and where the fields of a setup packet stand.
constexpr uint8_t kSetupFirst = 100, kSetupLast = 106;
constexpr uint8_t kSetupSignOff = 102, kSetupChat = 104, kSetupLeftA = 105, kSetupLeftB = 106;
constexpr int kSetupNameAt = 1, kSetupIdAt = 18, kSetupTextAt = 46, kSetupColorAt = 74;
constexpr int kSetupNameLength = 12;
constexpr int kChatTicks = 600;

// The last chat message received over the serial link.
char LastChatMessage[kSetupColorAt - kSetupTextAt + 1] = {};

// What a packet means to the loop that received it. EndGame stops the loop, SyncReceived and
// SignedOff are counted for the serial first synchronisation, and RestartMeasure makes the
// caller's timeout begin again.
enum class PacketResult { Handled, EndGame, SyncReceived, SignedOff, RestartMeasure };

// One lockstep step over one link. It holds just the transport and the kind of link; what must
// last from frame to frame lives outside it, so RunStep can make a new one each time.
struct Step {
    LockstepTransport& link;
    bool serial;

    uint32_t Now() const { return WorldTicks(); }
    // At least one whole record, and no more than PacketBuffer holds, whatever limit the transport
    // reports.
    int PacketLimit() const { return std::clamp(link.MaxMessageLength(), kEventSize, kPacketBufferSize); }
    uint8_t* Buffer() const {
        uint8_t* own = link.MessageBuffer();
        return own ? own : PacketBuffer;
    }

    // Serial: one peer while the link is open and another player is in the game. IPX: every connection.
    int PeerCount() const {
        if (serial) return link.ConnectionCount() > 0 && PlayerCount != 1 ? 1 : 0;
        return std::min(link.ConnectionCount(), kMaxPeers);
    }

    // PeerProgressList is kept in the order of the connections, so a connection's index is also
    // the index of its progress; a serial link has the single entry 0.
    int ProgressIndexOf(uint8_t id) const {
        if (serial) return 0;
        for (int i = 0; i < std::min(link.ConnectionCount(), kMaxPeers); ++i) {
            if (link.ConnectionIdAt(i) == id) return i;
        }
        return -1;
    }

    // Text 0 ends the game without a message. This only clears GameRunning, so the caller still
    // has to return false to leave the step.
    void EndGame(int text) {
        if (text) WorldMessageBox(text, lockstep_text::kOk, 0);
        GameRunning = false;
    }

    void SendFrameSync() {
        GameEvent sync;
        MakeEvent(sync, EventType::FrameSync);
        sync.SetFrameAndHouse(GameFrame + static_cast<uint32_t>(FrameLead), PlayerHouseIndex);
        sync.SetSender(PlayerId);
        sync.PutU32(event_field::kCheck, ScenarioCheck);
        sync.PutU16(event_field::kCommandCount, SentCommandCount);
        sync.PutU8(event_field::kLead, static_cast<uint8_t>(FrameLead));
        // Sent without asking for an acknowledgement: both loops that use it send it again at
        // intervals until they are done, so a lost one is made good by the next.
        link.Send(sync.bytes, kEventSize, false);
    }

    void Chat(const uint8_t* packet, int length) {
        // The colour byte at 74 is read below, so the packet needs at least 75 bytes.
        if (length <= kSetupColorAt) return;
        char name[kSetupNameLength + 1] = {};
        std::memcpy(name, packet + kSetupNameAt, kSetupNameLength);
        char message[sizeof LastChatMessage] = {};
        // The text field runs from 46 to 73, so 28 bytes are copied and the 29th, already zero,
        // ends the text even when the sender filled the field.
        std::memcpy(message, packet + kSetupTextAt, sizeof message - 1);
        const char* strings[] = {name, message};
        char line[160];
        FormatDataText(line, sizeof line, WorldText(lockstep_text::kChat), strings, 2, nullptr, 0);
        FrontEnd().add_message(line, packet[kSetupColorAt] >> 4, kPrintMessageLine, kChatTicks);
        if (message[0]) std::memcpy(LastChatMessage, message, sizeof message);
    }

    PacketResult SetupPacket(const uint8_t* packet, int length, bool first_sync) {
        const uint8_t command = packet[0];
        const bool has_id = length > kSetupIdAt;
        // During the first synchronisation the two "left" commands are not taken as a departure;
        // like a sign-off too short to hold an id, they fall through and restart the timeout.
        if (has_id && (command == kSetupSignOff ||
                       (!first_sync && (command == kSetupLeftA || command == kSetupLeftB)))) {
            link.PlayerLeft(packet[kSetupIdAt], 0);
            return command == kSetupSignOff && first_sync ? PacketResult::SignedOff : PacketResult::Handled;
        }
        link.Service();
        if (command == kSetupChat) {
            Chat(packet, length);
            FrontEnd().display_changed(DisplayPart::TacticalMap);
            return PacketResult::Handled;
        }
        return PacketResult::RestartMeasure;
    }

    // A record type another player's program may send: those this program makes. SPECIAL and
    // RESPONSE_TIME change the game for everybody and come only from the host; a FRAMEINFO or a
    // FRAMESYNC heads a packet and is never one of its events.
    static bool PeerMaySend(EventType type, bool from_host) {
        switch (type) {
            case EventType::Empty:
            case EventType::Deploy:
            case EventType::Animation:
            case EventType::FrameSync:
            case EventType::Message:
            case EventType::FrameInfo: return false;
            case EventType::Special:
            case EventType::ResponseTime: return from_host;
            default: return static_cast<int>(type) < kEventTypeCount;
        }
    }

    // Checked on receipt because the lead takes part in the frame arithmetic of the wait and of
    // the game check.
    static bool LeadInRange(int lead) { return lead >= kFrameLeadLeast && lead <= kFrameLeadMost; }

    // A frame this machine's lockstep can still hold: not past (a packet's head may be, as an old
    // FRAMEINFO that a later one overtook) and not farther ahead than a peer ever stamps.
    static bool FrameHeld(uint32_t frame, bool head) {
        // Taken in 64 signed bits, so that a frame already past gives a negative distance and does
        // not wrap: frame 100 at GameFrame 103 is -3, which a head may have and a command may not.
        const int64_t ahead = static_cast<int64_t>(frame) - static_cast<int64_t>(GameFrame);
        return ahead <= kFarthestRecordFrames && (head || ahead >= 0);
    }

    // The head of a packet: a FRAMEINFO or a FRAMESYNC with a lead of the game's.
    static bool GoodHead(const GameEvent& head) {
        return (head.Type() == EventType::FrameInfo || head.Type() == EventType::FrameSync) &&
               LeadInRange(head.U8(event_field::kLead));
    }

    // Copies the records that truly come from the connection's player, its id in the sender byte and
    // its side in the side bits, and that it may send, for frames the lockstep holds. Every other
    // record is refused and counted. Returns the length copied.
    static int CheckedRecords(const uint8_t* packet, int length, uint8_t from, uint8_t* out) {
        const int player = PlayerIndexOfId(from);
        // An id that belongs to no player yields no records, and the caller then drops the whole
        // packet.
        if (player < 0) return 0;
        const bool from_host = PlayerCount > 0 && from == PlayerIds[0];
        int kept = 0;
        // A tail shorter than one record is left out.
        for (int at = 0; at + kEventSize <= length; at += kEventSize) {
            GameEvent event;
            std::memcpy(event.bytes, packet + at, kEventSize);
            const bool head = at == 0;
            const bool own = event.Sender() == from && event.HouseIndex() == PlayerHouseOfIndex[player];
            const bool may =
                head ? GoodHead(event)
                     : PeerMaySend(event.Type(), from_host) && (event.Type() != EventType::ResponseTime ||
                                                                LeadInRange(event.U8(event_field::kLead)));
            if (!own || !may || !FrameHeld(event.Frame(), head)) {
                ++RefusedRecords;
                continue;
            }
            std::memcpy(out + kept, event.bytes, kEventSize);
            // Kept records are closed up without gaps, so after a refused head another record may
            // stand first in the output. HandlePacket compares the first record for this reason.
            kept += kEventSize;
        }
        return kept;
    }

    // Sorts out one packet. The serial link's own messages are recognised first, since they are
    // not valid records and the check below would refuse them; what remains must begin with a good
    // head, which updates the sender's progress before its commands are unpacked.
    PacketResult HandlePacket(const uint8_t* packet, int length, uint8_t from, bool first_sync) {
        if (length < 1) return PacketResult::Handled;
        if (serial && packet[0] >= kSetupFirst && packet[0] <= kSetupLast)
            return SetupPacket(packet, length, first_sync);
        if (serial && PlayerCount == 1) {
            link.Service();
            return PacketResult::RestartMeasure;
        }
        // An all-zero EXIT cannot pass as a packet's head, so it has to be caught before
        // CheckedRecords.
        if (serial && IsSerialSignOff(packet, length)) {
            link.PlayerLeft(from, 0);
            return first_sync ? PacketResult::SignedOff : PacketResult::Handled;
        }
        if (length < kEventSize) return PacketResult::Handled;
        GameEvent head;
        std::memcpy(head.bytes, packet, kEventSize);
        // A serial packet that carries this machine's own id ends the game.
        if (serial && head.Sender() == PlayerId) {
            EndGame(lockstep_text::kNoResponse);
            return PacketResult::EndGame;
        }
        const int kept = CheckedRecords(packet, std::min(length, kPacketBufferSize), from, CheckedBuffer);
        if (kept < kEventSize || std::memcmp(CheckedBuffer, packet, kEventSize) != 0) {
            // A refused head takes its packet with it: the records kept behind it go too.
            RefusedRecords += static_cast<uint32_t>(kept / kEventSize);
            return PacketResult::Handled;
        }

        const int peer = ProgressIndexOf(from);
        if (peer < 0 || peer >= kMaxPeers) return PacketResult::Handled;
        PeerProgress& progress = PeerProgressList[peer];
        // Packets can overtake one another, so both marks only rise here and a late FRAMEINFO
        // cannot pull them back.
        progress.frame = std::max(progress.frame, SenderFrame(head));
        progress.reported = std::max(progress.reported, head.U16(event_field::kCommandCount));

        if (head.Type() == EventType::FrameSync) {
            // After the first synchronisation a FRAMESYNC has done its work once the two marks are
            // updated: it carries no commands.
            if (!first_sync) return PacketResult::Handled;
            // Only noted here; FirstSynchronisation ends the game over it after its loop is done.
            // Network games leave that loop by the progress marks, so only a serial one needs
            // SyncReceived.
            if (head.U32(event_field::kCheck) != ScenarioCheck) ScenarioInSync = false;
            return serial ? PacketResult::SyncReceived : PacketResult::Handled;
        }
        int added = UnpackIncomingEvents(CheckedBuffer, kept);
        if (added < 0) {
            EndGame(lockstep_text::kDoListFull);
            return PacketResult::EndGame;
        }
        // The FRAMEINFO goes into the list too, but the sender's count covers commands alone: a
        // head with three commands adds 4 and raises received by 3.
        if (head.Type() == EventType::FrameInfo && added > 0) --added;
        progress.received = static_cast<uint16_t>(progress.received + added);
        return PacketResult::Handled;
    }

    // Serial: at most `most` packets; IPX: every waiting one. False when the game ended.
    bool ReceivePackets(int most, bool first_sync, bool* restart, int* sync_received, int* sign_offs) {
        int length = 0;
        uint8_t from = 0;
        // The limit is tested before Receive, so a packet beyond it is not taken in this pass and
        // lost.
        for (int taken = 0; taken < most && link.Receive(Buffer(), PacketLimit(), &length, &from); ++taken) {
            switch (HandlePacket(Buffer(), length, from, first_sync)) {
                case PacketResult::EndGame: return false;
                case PacketResult::SyncReceived: ++*sync_received; break;
                case PacketResult::SignedOff: ++*sign_offs; break;
                case PacketResult::RestartMeasure: *restart = true; break;
                case PacketResult::Handled: break;
            }
        }
        return true;
    }

    bool AllConnectionsHeard() const {
        // With no peers this is true at once, so a network game without connections does not wait.
        for (int i = 0; i < PeerCount(); ++i) {
            if (PeerProgressList[i].frame == -1) return false;
        }
        return true;
    }

    int FirstUnheard() const {
        for (int i = 0; i < PeerCount(); ++i) {
            if (PeerProgressList[i].frame == -1) return i;
        }
        return -1;
    }

    // Frame 0: every machine sends FRAMESYNCs until it has heard from every other. False when the game
    // ended.
    bool FirstSynchronisation() {
        // Must come before the first FRAMESYNC, which carries SentCommandCount, and before a
        // received packet can raise a progress mark.
        ResetLockstepCounters();

        uint32_t start = Now();
        uint32_t last_sync = start;
        SendFrameSync();
        bool box_shown = false;
        int seconds_shown = -1;
        int syncs = 0;
        int sign_offs = 0;
        for (;;) {
            const uint32_t now = Now();
            if (now - last_sync >= kFirstSyncResend) {
                SendFrameSync();
                last_sync = now;
            }
            link.Service();
            bool restart = false;
            // 1 << 30 stands for no limit on a network link.
            if (!ReceivePackets(serial ? kSerialPacketsPerPass : 1 << 30, true, &restart, &syncs, &sign_offs))
                return false;
            if (restart) start = Now();
            if (serial) {
                // One FRAMESYNC from the other machine is enough; with no open connection the
                // sign-off test holds at 0 >= 0 and the loop ends too.
                const int open = std::min(link.ConnectionCount(), 1);
                if (syncs > 0 || sign_offs >= open) break;
            } else if (AllConnectionsHeard()) {
                break;
            }
            const uint32_t elapsed = Now() - start;
            if (!serial && elapsed > kFirstSyncBoxDelay) {
                // Seconds left: 600 ticks elapsed leave 3000, shown as 50. The min keeps the
                // unsigned subtraction from wrapping once the time is up.
                const int seconds =
                    static_cast<int>(kFirstSyncTimeout - std::min(elapsed, kFirstSyncTimeout)) / 60;
                if (!box_shown || seconds < seconds_shown) {
                    FrontEnd().wait_box(0, !box_shown, FirstUnheard(), seconds);
                    box_shown = true;
                    seconds_shown = seconds;
                }
                // Escape is looked at only after the box delay, on a network link.
                if (FrontEnd().escape_pressed()) {
                    EndGame(0);
                    return false;
                }
            }
            if (elapsed > kFirstSyncTimeout) {
                EndGame(lockstep_text::kNoResponse);
                return false;
            }
            FrontEnd().background();
            platform::IdleWait();
        }
        if (box_shown) FrontEnd().display_changed(DisplayPart::WholeScreen);
        // From here the marks mean frames reached, not "heard from". A serial game may come here
        // through a sign-off with its mark still at -1, so the whole list is set.
        for (PeerProgress& progress : PeerProgressList) progress.frame = 0;
        link.ResetResponseTimes();
        if (!ScenarioInSync) {
            EndGame(lockstep_text::kScenarioDiffers);
            return false;
        }
        return true;
    }

    // Every 128 frames each machine sets its own link's timing from the measured response time,
    // but only the host, the first of PlayerIds, puts out a RESPONSE_TIME for the lead. It travels
    // as an event, so it goes through the same lockstep as other commands.
    void Retune() {
        if (GameFrame % kRetuneInterval != 0 || GameFrame == 0) return;
        const int r = link.ResponseTime();
        if (SentCommandCount <= kRetuneCommandFloor) return;
        // A response time of 20 gives 30 and 95.
        link.SetTiming(r + 10, -1, 4 * r + 15);
        if (PlayerCount < 1 || PlayerId != PlayerIds[0]) return;
        GameEvent event;
        MakeEvent(event, EventType::ResponseTime);
        // An eighth of the response time before the clamp: 80 gives 10. The upper bound matters,
        // as peers refuse a RESPONSE_TIME whose lead is above kFrameLeadMost.
        event.PutU8(event_field::kLead,
                    static_cast<uint8_t>(
                        std::clamp(r / 8, serial ? kSerialLeadFloor : kNetworkLeadFloor, kFrameLeadMost)));
        AddToOutgoing(event);
    }

    // A FRAMEINFO goes out every frame, with as many of the outgoing events as the link takes.
    void SendOutgoing() {
        // The backlog of unsent packets sets the load: with 4 or more a bare FRAMEINFO goes out,
        // with 2 or 3 one packet of at most five commands, and below that as many packets as the
        // commands need.
        const int pending = link.PendingSends();
        int n = OutgoingEventList.Count();
        bool one_packet = false;
        if (pending >= 4) {
            n = 0;
            one_packet = true;
        } else if (pending >= 2) {
            n = 5;
            one_packet = true;
        }
        // Also held to the free room of DoEventList: six outgoing events with room for two make n
        // = 2, and the other four stay for a later frame.
        n = std::min(
            {n, static_cast<int>(OutgoingEventList.Count()), kDoEventCapacity - DoEventList.Count()});
        // Raised before packing, because the packets announce the total and a peer waits until
        // that many have arrived: after 40 commands, three more are announced as 43.
        SentCommandCount = static_cast<uint16_t>(SentCommandCount + n);
        int left = n;
        do {
            // Only a packet with commands asks for an acknowledgement; a lost bare FRAMEINFO is
            // replaced by the next frame's.
            const bool ack = left != 0 && !OutgoingEventList.Empty() && (!serial || PlayerCount != 1);
            const int before = OutgoingEventList.Count();
            const int length = PackOutgoingEvents(Buffer(), PacketLimit(), FrameLead, SentCommandCount, left);
            left -= before - OutgoingEventList.Count();
            link.Send(Buffer(), length, ack);
            link.Service();
            // Nothing could be packed, so another round would send the same again without end.
            if (before == OutgoingEventList.Count()) break;
        } while (!one_packet && left > 0 && !OutgoingEventList.Empty());
    }

    // The test of WaitOver for one peer, so that the wait box and the drop pick a connection that
    // really holds the step up.
    bool Blocking(const PeerProgress& progress) const {
        return progress.received < progress.reported ||
               static_cast<int64_t>(GameFrame) >= static_cast<int64_t>(progress.frame) + FrameLead;
    }

    // The connection that holds this machine back most: the lowest frame among those blocking the
    // wait, the first on ties; -1 when none blocks.
    int SlowestBlocking() const {
        int slowest = -1;
        for (int i = 0; i < PeerCount(); ++i) {
            if (!Blocking(PeerProgressList[i])) continue;
            if (slowest < 0 || PeerProgressList[i].frame < PeerProgressList[slowest].frame) slowest = i;
        }
        return slowest;
    }

    bool WaitOver() const {
        // A start above the current frame, so that with no peers left the wait is over at once.
        int64_t lowest = static_cast<int64_t>(GameFrame) + 1000;
        for (int i = 0; i < PeerCount(); ++i) {
            const PeerProgress& progress = PeerProgressList[i];
            if (progress.received < progress.reported) return false;
            lowest = std::min<int64_t>(lowest, progress.frame);
        }
        // With a lead of 5 and the slowest peer at frame 100, frame 104 may run and frame 105
        // waits.
        return static_cast<int64_t>(GameFrame) < lowest + FrameLead;
    }

    void DropConnection(int index, int reason) {
        // The id is read while the index still names this connection. Progress and connection must
        // go together, or the later entries would belong to the wrong peers.
        const int id = link.ConnectionIdAt(index);
        RemovePeerProgress(index);
        if (id >= 0) link.PlayerLeft(static_cast<uint8_t>(id), reason);
    }

    // Waits until every other player is close enough and every announced command has arrived. False
    // when the game ended.
    bool WaitForPeers(bool* box_shown) {
        const uint32_t begin = Now();
        uint32_t keep_alive = begin;
        uint32_t measure = begin;
        int seconds_shown = -1;
        int slowest = -1;
        for (;;) {
            uint32_t now = Now();
            // Keeps telling the peers this machine's frame and command count while it stands
            // still, every 40 ticks with a lead of 5, so that two waiting machines do not starve
            // each other.
            if (now - keep_alive > static_cast<uint32_t>(FrameLead) * 8) {
                SendFrameSync();
                keep_alive = now;
            }
            link.Service();
            if (serial) {
                // A serial link silent for too long is reconnected, not dropped. The measure
                // starts from a fresh Now(), since the reconnect itself may have taken time.
                if (now - measure > kPeerTimeout && link.ConnectionCount() > 0) {
                    if (!link.Reconnect()) {
                        EndGame(0);
                        return false;
                    }
                    FrontEnd().show_hidden_page();
                    measure = Now();
                }
            } else {
                const uint32_t elapsed = now - measure;
                // Three response times but at least three seconds: 40 gives 120, raised to 180,
                // while 100 gives 300.
                const uint32_t box_delay =
                    std::max<uint32_t>(3 * static_cast<uint32_t>(link.ResponseTime()), kWaitBoxFloor);
                if (elapsed > box_delay && DialogRequest == 0) {
                    const int seconds = static_cast<int>(kPeerTimeout - std::min(elapsed, kPeerTimeout)) / 60;
                    // Drawn anew for the first box and after a drop, which sets slowest back to
                    // -1; otherwise only a lower number of seconds brings an update.
                    const bool draw = !*box_shown || slowest < 0;
                    if (draw) slowest = SlowestBlocking();
                    if (draw || seconds < seconds_shown) {
                        FrontEnd().wait_box(1, draw, slowest, seconds);
                        seconds_shown = seconds;
                    }
                    *box_shown = true;
                    if (FrontEnd().escape_pressed()) {
                        EndGame(0);
                        return false;
                    }
                }
                if (elapsed > kPeerTimeout) {
                    // The slowest blocking connection is chosen afresh at each drop, and the measure
                    // starts again, so that a healthy peer that moves into a dropped one's place is
                    // never taken with it.
                    const int drop = SlowestBlocking();
                    if (drop >= 0) DropConnection(drop, 1);
                    measure = Now();
                    slowest = -1;
                    seconds_shown = -1;
                }
            }
            bool restart = false;
            int syncs = 0, sign_offs = 0;
            if (!ReceivePackets(serial ? kSerialPacketsPerPass : 1 << 30, false, &restart, &syncs,
                                &sign_offs))
                return false;
            if (restart && serial) measure = Now();
            // Tested after receiving, so the link is read at least once a frame even when no peer
            // is behind.
            if (WaitOver()) return true;
            FrontEnd().background();
            if (DialogRequest == 0 && !(!serial && *box_shown)) FrontEnd().play_while_waiting();
            // Time passes only in the platform's wait (on the virtual clock not at all without it).
            platform::IdleWait();
        }
    }

    // Another player's EXIT: that player has left, on every machine at this frame.
    void OtherPlayerLeft(uint8_t id) {
        if (serial) {
            link.PlayerLeft(id, 0);
            return;
        }
        // A connection that is already gone gives -1, and nothing is dropped a second time.
        const int index = ProgressIndexOf(id);
        if (index >= 0) DropConnection(index, 0);
    }

    // The game checks differ: end the game, or drop the other players and play on. False in both
    // cases: the step returns at once.
    void OutOfSync(uint8_t sender) {
        // Result 0 is the choice to drop the other players; any other result quits.
        if (WorldMessageBox(lockstep_text::kOutOfSync, lockstep_text::kDropPlayers, lockstep_text::kQuit) !=
            0) {
            GameRunning = false;
            return;
        }
        // The network loop takes the first connection each time and relies on PlayerLeft to lower
        // the connection count.
        if (serial) {
            link.PlayerLeft(sender, -1);
        } else {
            while (link.ConnectionCount() > 0) DropConnection(0, -1);
        }
        FrontEnd().display_changed(DisplayPart::WholeScreen);
    }

    // Executes the frame's events player by player; false when the step must return at once.
    bool ExecuteInPlayerOrder() {
        uint8_t players[kMaxPlayers];
        const int count = std::clamp(PlayerCount, 0, kMaxPlayers);
        // A copy, so that a departure handled inside the loop cannot change the order it walks.
        // That order comes from PlayerIds and not from arrival, which may differ between machines.
        std::memcpy(players, PlayerIds, sizeof players);
        for (int p = 0; p < count; ++p) {
            for (int32_t i = 0; i < DoEventList.Count(); ++i) {
                GameEvent& event = DoEventList.At(i);
                // Events for later frames stay in the list untouched.
                if (event.Sender() != players[p] || event.Frame() > GameFrame || event.Executed()) continue;
                const EventType type = event.Type();
                // A command whose frame has passed was due at a moment this machine can no longer
                // reproduce, so the game ends. A FRAMEINFO changes nothing in the game and may be
                // late.
                if (event.Frame() < GameFrame && type != EventType::FrameInfo) {
                    EndGame(lockstep_text::kTooLate);
                    return false;
                }
                // EXIT and OPTIONS run only on the machine of the player who gave them. Another's
                // EXIT removes that player here, and another's OPTIONS is just marked as done.
                if (type == EventType::Exit || type == EventType::Options) {
                    if (event.Sender() == PlayerId) {
                        ExecuteEvent(event);
                    } else if (type == EventType::Exit) {
                        OtherPlayerLeft(event.Sender());
                    }
                } else if (type == EventType::FrameInfo) {
                    const uint8_t lead = event.U8(event_field::kLead);
                    // The stamp less the lead is the frame the check was taken at: frame 105 with
                    // lead 5 is compared with the stored check of frame 100. A lead of 32 or more
                    // is not compared.
                    if (lead < kHistoryLeadLimit &&
                        GameCheckHistory[(event.Frame() - lead) % kGameCheckHistorySize] !=
                            event.U32(event_field::kCheck)) {
                        OutOfSync(event.Sender());
                        return false;
                    }
                } else {
                    ExecuteEvent(event);
                }
                // Marked and not removed, so the indexes of the loop hold; Run clears the list
                // afterwards.
                event.SetExecuted(true);
            }
        }
        return true;
    }

    void Run() {
        // Stored before packets are exchanged, so the history already holds this frame when a
        // peer's FRAMEINFO is compared with it.
        ComputeAndStoreGameCheck();
        if (GameFrame == 0 && !FirstSynchronisation()) return;
        Retune();
        SendOutgoing();
        // Frame 0 only sends; there is no wait and no execution.
        if (GameFrame == 0) return;
        bool box_shown = false;
        if (!WaitForPeers(&box_shown)) return;
        if (box_shown) FrontEnd().display_changed(DisplayPart::WholeScreen);
        // Recorded once the wait has brought in the peers' commands and before execution marks
        // them.
        if (RecordOn) RecordFrameEvents();
        if (!ExecuteInPlayerOrder()) return;
        // Clears from the head only and stops at the first event still to come; executed ones
        // behind it stay, marked, until they reach the head.
        while (!DoEventList.Empty() &&
               (DoEventList.At(0).Executed() || DoEventList.At(0).Frame() < GameFrame))
            DoEventList.RemoveHead();
    }
};

void RunStep(bool serial) {
    if (!Transport) return;
    Step{*Transport, serial}.Run();
}

}  // namespace

// Only the pointer is kept, and nothing here deletes it: the transport must outlive its use, or be
// replaced by null, which turns the steps into no-ops.
void SetLockstepTransport(LockstepTransport* transport) { Transport = transport; }
LockstepTransport* CurrentLockstepTransport() { return Transport; }

void StepEventsModem() { StepEventsSerial(); }
void StepEventsSerial() { RunStep(true); }
void StepEventsNetwork() { RunStep(false); }

bool IsSerialSignOff(const uint8_t* packet, int length) {
    if (length != kEventSize || packet[0] != static_cast<uint8_t>(EventType::Exit)) return false;
    // The zero bytes tell the sign-off from an EXIT given in play, which carries its sender and
    // frame.
    for (int i = 1; i < length; ++i) {
        if (packet[i] != 0) return false;
    }
    return true;
}

// Moves the later entries down one place, as the connections' indexes move when one leaves, and
// clears the last. An index outside the list is ignored.
void RemovePeerProgress(int index) {
    if (index < 0 || index >= kMaxPeers) return;
    for (int i = index; i + 1 < kMaxPeers; ++i) PeerProgressList[i] = PeerProgressList[i + 1];
    PeerProgressList[kMaxPeers - 1] = PeerProgress();
}
