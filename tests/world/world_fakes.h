/*
 * Stands in for the game world and the recording file in tests. A test fills the public tables of
 * FakeEventWorld, runs code against it, then compares the log with the lines it expects. Queries
 * answer from the tables or from fixed numbers and leave no log line, while commands append one
 * line and change nothing else. A command therefore never alters what a later query answers; the
 * test has to edit the tables itself. MemoryRecording keeps its bytes public, so a test can
 * prepare input or inspect output directly.
 */
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "world/event_execute.h"
#include "world/recording.h"

// Every global of the event queues, the lockstep and the session back to its start-up state, the
// hooks, the event world, the transport and the recording stream cleared.
void ResetWorldState();

// An event world that writes every call it receives into a log, over a small table of objects.
class FakeEventWorld : public EventWorld {
  public:
    // The defaults describe a live combat unit of house 0 that passes IsLiveCombatObject, so a
    // test sets just the fields its case turns on.
    struct Object {
        ObjectKind kind = ObjectKind::Unit;
        int owner = 0;
        bool live = true;
        bool combat = true;
        bool tethered = false;
        bool off_map = false;
        bool in_team = false;
        bool player_allied = true;
    };

    // Lines stand in call order, so comparing the whole vector checks the sequence of commands as
    // well as their arguments.
    std::vector<std::string> log;
    std::map<Target, Object> objects;
    int house_count = 4;
    // Keyed by (house, other) in that order: an entry for {0, 1} says nothing about {1, 0}, and a
    // two-way alliance needs both.
    std::map<std::pair<int, int>, bool> allied;

    bool HouseExists(HouseSlot house) override {
        // Valid slots run from 0 to house_count - 1; with the default of 4, slot 3 exists and slot
        // 4 does not.
        return SlotNumber(house) >= 0 && SlotNumber(house) < house_count;
    }
    bool IsAlliedWithHouse(HouseSlot house, HouseSlot other) override {
        // A pair that was not set reads as false. FormAlliance and BreakAlliance just log, so they
        // do not change this answer.
        return allied[{SlotNumber(house), SlotNumber(other)}];
    }
    void FormAlliance(HouseSlot house, HouseSlot other) override { Log("FormAlliance", house, other); }
    void BreakAlliance(HouseSlot house, HouseSlot other) override { Log("BreakAlliance", house, other); }
    void ScheduleHouseDestruction(HouseSlot house) override { Log("ScheduleHouseDestruction", house); }
    void PlaceFinishedObject(HouseSlot house, CellNumber cell, ObjectKind kind) override {
        Log("PlaceFinishedObject", house, cell, static_cast<int>(kind));
    }
    void StartProduction(HouseSlot house, int32_t type_id, ObjectKind kind) override {
        Log("StartProduction", house, type_id, static_cast<int>(kind));
    }
    void HoldProduction(HouseSlot house, ObjectKind kind) override {
        Log("HoldProduction", house, static_cast<int>(kind));
    }
    void CancelProduction(HouseSlot house, ObjectKind kind) override {
        Log("CancelProduction", house, static_cast<int>(kind));
    }
    void FireSpecialWeapon(HouseSlot house, CellNumber cell, int weapon) override {
        Log("FireSpecialWeapon", house, cell, weapon);
    }
    void SellWallAt(HouseSlot house, CellNumber cell) override { Log("SellWallAt", house, cell); }
    const char* HouseName(HouseSlot) override { return "Blue"; }
    // The offsets keep slot, colour and type apart in a test's results: house 2 has colour 12 and
    // type 6.
    int HouseColor(HouseSlot house) override { return SlotNumber(house) + 10; }
    int HouseTypeOf(HouseSlot house) override { return SlotNumber(house) + 4; }
    int32_t TypeCount(ObjectKind kind) override { return kind == ObjectKind::Building ? 30 : 20; }

    bool IsLiveCombatObject(Target t) override {
        // Looking up with find leaves the table as it is, so asking about an unlisted target
        // answers false without adding it.
        auto it = objects.find(t);
        return it != objects.end() && it->second.live && it->second.combat;
    }
    bool IsLiveBuilding(Target t) override {
        auto it = objects.find(t);
        return it != objects.end() && it->second.live && it->second.kind == ObjectKind::Building;
    }
    bool ObjectExists(Target t) override { return objects.count(t) != 0; }
    // Indexing the map adds a default Object for a target not yet listed, after which ObjectExists
    // answers true for it. The same holds for the other queries below that index objects.
    ObjectKind KindOf(Target t) override { return objects[t].kind; }
    HouseSlot OwnerOf(Target t) override { return static_cast<HouseSlot>(objects[t].owner); }
    bool IsTethered(Target t) override { return objects[t].tethered; }
    bool IsOffMap(Target t) override { return objects[t].off_map; }
    bool IsInTeam(Target t) override { return objects[t].in_team; }
    bool PlayerAlliedWith(Target t) override { return objects[t].player_allied; }

    void EndRadioContact(Target t) override { Log("EndRadioContact", t); }
    void RemoveFromTeam(Target t) override { Log("RemoveFromTeam", t); }
    void Flash(Target t, int count) override { Log("Flash", t, count); }
    void AssignMission(Target t, int mission) override { Log("AssignMission", t, mission); }
    void SetHome(Target t, Target home) override { Log("SetHome", t, home); }
    void AssignTarget(Target t, Target target) override { Log("AssignTarget", t, target); }
    void AssignDestination(Target t, Target destination) override {
        Log("AssignDestination", t, destination);
    }
    void EnterIdleMode(Target t) override { Log("EnterIdleMode", t); }
    void Scatter(Target t) override { Log("Scatter", t); }
    void ToggleRepair(Target t) override { Log("ToggleRepair", t); }
    void ToggleSell(Target t) override { Log("ToggleSell", t); }
    void TogglePrimary(Target t) override { Log("TogglePrimary", t); }
    int MissionCount() override { return 22; }
    int AnimTypeCount() override { return 80; }
    void CreateAnim(int type, Coordinate coord, bool hidden) override {
        // The hidden flag shows in the line's name rather than as an argument: type 3 at
        // coordinate 256 logs "CreateHiddenAnim 3 256" or "CreateAnim 3 256".
        Log(hidden ? "CreateHiddenAnim" : "CreateAnim", type, static_cast<int64_t>(coord));
    }
    void SetGameSpeed(int32_t speed) override { Log("SetGameSpeed", speed); }
    void PlayExitSpeech() override { Log("PlayExitSpeech"); }

  private:
    template <typename... Args>
    void Log(const char* name, Args... args) {
        // Each argument is widened to a 64-bit integer and follows the name after one space, so
        // enums appear as their numbers. SetGameSpeed(4) logs "SetGameSpeed 4", and a call without
        // arguments logs the bare name.
        std::string line = name;
        ((line += " " + std::to_string(static_cast<int64_t>(args))), ...);
        log.push_back(line);
    }
};

// A recording stream over a byte vector: writes append, reads consume from the read position.
class MemoryRecording : public RecordingStream {
  public:
    std::vector<uint8_t> bytes;
    // Writing leaves this position alone, so bytes just written can be read back from the start
    // without a rewind; set it to 0 to read them again.
    size_t read_at = 0;

    int32_t Read(void* buffer, int32_t count) override;
    int32_t Write(const void* buffer, int32_t count) override;
};
