#pragma once

#include <cstdint>

// What a left click at the mouse would do with the selected objects: the codes the objects'
// ActionOnObject and ActionOnCell answer and their CommandOnObject and CommandOnCell turn into orders,
// and those the tactical map chooses itself (selecting, the sell and repair modes, the special weapons).
namespace MouseAction {
enum Code : int32_t {
    kNone = 0,
    kMove = 1,
    kNoMove = 2,  // a move to a cell that cannot be entered now
    kEnter = 3,
    kSelf = 4,  // deploy, unload or make primary
    kAttack = 5,
    kHarvest = 6,  // the code each class defines for itself: a harvester's harvest
    kSelect = 7,
    kToggleSelect = 8,
    kCapture = 9,
    kRepair = 10,
    kSell = 11,
    kSellUnit = 12,
    kNoSell = 13,
    kNoRepair = 14,
    kSabotage = 15,
    kSpecialWeapon1 = 16,
    kSpecialWeapon2 = 17,
    kSpecialWeapon3 = 18,
    kAreaGuard = 19,
};
}  // namespace MouseAction
