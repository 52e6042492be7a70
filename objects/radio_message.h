#pragma once

#include <cstdint>

// The numbered messages that objects in radio contact send each other. Every answer is itself a
// message.
enum class RadioMessage : int8_t {
    Static = 0,  // nobody to talk to, or not understood
    Roger = 1,   // agreed
    ComeIn = 2,  // open contact
    OverAndOut = 3,
    RequestingTransport = 4,
    AttachToTransport = 5,
    GotDelivery = 6,
    PerformingManeuver = 7,
    ImClear = 8,
    ClearToUnload = 9,
    UnableToComply = 10,  // refused
    StartingConstruction = 11,
    FinishedConstruction = 12,
    WeBumped = 13,
    TryingToLoad = 14,
    MayIBecomePassenger = 15,
    ReadyToReceive = 16,
    TryingToBecomePassenger = 17,
    MoveToLocation = 18,
    NeedToMove = 19,
    NowWhat = 20,
    ImAPassenger = 21,
    BackupIntoRefinery = 22,
    RunAway = 23,
    TetherEstablished = 24,
    TetherBroken = 25,
    RepairOneStep = 26,
    PreparedToFight = 27,
    AttackThisTarget = 28,
    ReloadOneStep = 29,
    TakeThisKick = 30,
    TakeThisPunch = 31,
    FancyFisticuffs = 32,
};
constexpr int32_t kRadioMessageCount = 33;

// The text the program keeps for each message (never shown to the player); null outside 0 to 32.
const char* RadioMessageText(RadioMessage message);
