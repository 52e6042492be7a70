#pragma once

#include <cstdint>

#include "world/house_events.h"

// The event world of the game: what executed events act on, over the object pools, the teams and the
// animations, on top of the sides' part. InstallGameWorld makes it the current event world.
class GameEventWorld : public HouseEventWorld {
  public:
    int32_t TypeCount(ObjectKind kind) override;

    bool IsLiveCombatObject(Target object) override;
    bool IsLiveBuilding(Target building) override;
    bool ObjectExists(Target object) override;
    ObjectKind KindOf(Target object) override;
    HouseSlot OwnerOf(Target object) override;
    bool IsTethered(Target object) override;
    bool IsOffMap(Target object) override;
    bool IsInTeam(Target object) override;
    bool PlayerAlliedWith(Target object) override;

    void EndRadioContact(Target object) override;
    void RemoveFromTeam(Target object) override;
    void Flash(Target object, int count) override;
    void AssignMission(Target object, int mission) override;
    void SetHome(Target object, Target home) override;
    void AssignTarget(Target object, Target target) override;
    void AssignDestination(Target object, Target destination) override;
    void EnterIdleMode(Target object) override;
    void Scatter(Target object) override;
    void ToggleRepair(Target object) override;
    void ToggleSell(Target object) override;
    void TogglePrimary(Target building) override;
    int MissionCount() override;

    int AnimTypeCount() override;
    void CreateAnim(int anim_type, Coordinate coord, bool hidden) override;

    void SetGameSpeed(int32_t speed) override;
    void PlayExitSpeech() override;
};

// The one game event world.
GameEventWorld& TheGameEventWorld();
