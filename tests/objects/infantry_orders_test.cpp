/*
 * Drives infantry from the game's pool against buildings and scripted carriers, then checks the
 * missions, destinations, targets, radio messages and sounds that follow. BuildingTest supplies
 * the map, buildings and call log; the fixture here adds the infantry pool and a pool of Transport
 * objects, which a test scripts before a soldier speaks to them. Much of the state is global
 * (scenario number, game type, pools, order queue), so SetUp and TearDown bracket it, and loops
 * over cases clear away what the last case left. A test either calls one decision method directly
 * or steps AI() frame by frame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/random.h"
#include "objects/building.h"
#include "objects/infantry.h"
#include "objects/mobile_object.h"
#include "objects/target.h"
#include "tests/objects/building_fixture.h"
#include "tests/objects/human_side.h"
#include "tests/objects/queued_orders.h"
#include "world/cell.h"
#include "world/game_state.h"
#include "world/house.h"
#include "world/overlay.h"
#include "world/scenario.h"

namespace {

// A vehicle or aircraft that answers radio messages from a script and records what it hears. It
// lives in a pool that never runs destructors, so it keeps everything in fixed arrays.
class Transport : public Combatant {
  public:
    using Combatant::Combatant;
    // Records the message first, then answers it. A message without a script goes on to Combatant;
    // a scripted one bypasses that class, so the contact changes it would need are made here.
    RadioMessage ReceiveRadio(RadioObject* from, RadioMessage message, int32_t* parameter) override {
        // Once 32 messages are held, later ones are still answered but no longer recorded.
        if (heard_count_ < kHeardCapacity) heard_[heard_count_++] = message;
        const int32_t index = static_cast<int32_t>(message);
        // The two range tests must come before scripted_ is read, as they keep an odd message
        // value from indexing outside the arrays.
        if (index < 0 || index >= kRadioMessageCount || !scripted_[index])
            return Combatant::ReceiveRadio(from, message, parameter);
        const RadioMessage answer = answers_[index];
        // Only an accepted "Come in." makes the caller the contact: a script that answers Static
        // leaves the contact as it was. OverAndOut drops the contact whatever the scripted answer
        // is.
        if (message == RadioMessage::ComeIn && answer == RadioMessage::Roger) contact = from;
        if (message == RadioMessage::OverAndOut) contact = nullptr;
        return answer;
    }
    int32_t PipCount() const override { return pips; }

    // The message has to be a real one below kRadioMessageCount, because it is used as an index
    // straight away. A later call for the same message replaces the answer.
    void Answer(RadioMessage message, RadioMessage answer) {
        scripted_[static_cast<int32_t>(message)] = true;
        answers_[static_cast<int32_t>(message)] = answer;
    }
    // Returns a copy, so a result kept by a test is not changed by ClearHeard or by messages that
    // come later.
    std::vector<RadioMessage> Heard() const { return {heard_, heard_ + heard_count_}; }
    // Only the count goes back to zero. The scripted answers stay in force.
    void ClearHeard() { heard_count_ = 0; }

    int32_t pips = 0;

  private:
    static constexpr int32_t kHeardCapacity = 32;
    // Kept apart from answers_ so that a message nobody scripted can be told from one scripted
    // with the answer whose value is zero.
    bool scripted_[kRadioMessageCount] = {};
    RadioMessage answers_[kRadioMessageCount] = {};
    RadioMessage heard_[kHeardCapacity] = {};
    int32_t heard_count_ = 0;
};

// Infantry of the game's own pool among real buildings; houses 0 (the human player, side 0) and 1
// (a computer house of side 1) are enemies.
class InfantryOrdersTest : public BuildingTest {
  protected:
    // The asserts stop a test before its body runs if a pool gets no room. Scenario 1 lies below
    // 13, the number from which the cases below expect engineers to behave differently.
    void SetUp() override {
        BuildingTest::SetUp();
        ASSERT_TRUE(InfantryPool.SetPoolCapacity(kInfantryPoolCapacity));
        ASSERT_TRUE(transports_.SetPoolCapacity(8));
        ScenarioNumber = 1;
        ResetEventQueues();
    }
    // Undoes SetUp in reverse: the soldiers and carriers go before the base fixture takes down its
    // own part. GameType is not put back here, so the tests that change it do so themselves.
    void TearDown() override {
        ResetEventQueues();
        InfantryPool.ResetPool();
        transports_.ResetPool();
        ScenarioNumber = 0;
        BuildingTest::TearDown();
    }

    // A cell is 256 units wide, so column 21, row 30 starts at (5376, 7680), and the spot's offset
    // within the cell is added to that. The spot must be an index into kSpotPositions; the tests
    // use 0 to 4.
    static Coordinate Spot(int32_t column, int32_t row, int32_t spot) {
        return MakeCoord(column * 256 + kSpotPositions[spot].x, row * 256 + kSpotPositions[spot].y);
    }
    // An infantry placed on a spot as a scenario places it (even inside a building's cell).
    static Infantry* Man(int32_t type, HouseId house, int32_t column, int32_t row, int32_t spot = 0) {
        Infantry* man = CreateInfantry(type, house);
        EXPECT_NE(man, nullptr);
        // Both counters are raised for the placement alone and lowered again at once, so the
        // orders and moves under test run by the ordinary rules.
        ++ScenarioSetupDepth;
        ++ForcedPlacement;
        EXPECT_TRUE(man->PlaceOnMap(Spot(column, row, spot), 64));
        --ForcedPlacement;
        --ScenarioSetupDepth;
        return man;
    }
    Transport* Carrier(const FakeCombatType& type, HouseId house, int32_t column, int32_t row) {
        // Built in place in a slot of the pool, which keeps the memory. Carriers are given back by
        // ResetPool, never by delete.
        Transport* carrier = ::new (transports_.AllocateFromPool()) Transport(&type, house);
        ++ForcedPlacement;
        // Adding 128, half a cell, puts the carrier in the middle: column 20 becomes 20 * 256 +
        // 128 = 5248.
        EXPECT_TRUE(carrier->PlaceOnMap(MakeCoord(column * 256 + 128, row * 256 + 128), 0));
        --ForcedPlacement;
        return carrier;
    }
    // Counts over the whole call log, so a test that wants the sounds of one case must clear the
    // log before it.
    static int32_t Sounds(int32_t effect) { return Count("sound " + std::to_string(effect)); }
    using BuildingTest::Run;
    // Steps one soldier for at most the given number of frames. It ends early when the pool is
    // empty or the object no longer gives the target taken at the start, as when an engineer is
    // used up in a capture. GameFrame advances after each step, so timers that read it run on.
    static void Run(Infantry* man, int32_t frames) {
        const Target self = man->AsTarget();
        for (int32_t i = 0; i < frames && InfantryPool.LiveCount() > 0 && man->AsTarget() == self; ++i) {
            man->AI();
            ++GameFrame;
        }
    }

    // Registered after the fixture's own vehicle pool, this one answers every vehicle target.
    TypedPool<Transport> transports_{TargetKind::Unit};
    FakeCombatType apc_{ObjectKind::Unit, 7, kNoWeapon};
    FakeCombatType transport_plane_{ObjectKind::Aircraft, 0, kNoWeapon};
};

// The search has no upper bound and relies on the type table holding at least one capturable
// building.
int32_t FirstCapturable() {
    int32_t id = 0;
    while (!BuildingTypeAt(id)->Has(BuildingTypeFlag::kCapturable)) ++id;
    return id;
}

// Narrows the choice step by step. With two barracks and no primary, the one placed later wins;
// after that one condition at a time is changed, so each result can be traced to a single cause.
TEST_F(InfantryOrdersTest, BarracksSearchPrefersThePrimaryThenTheLast) {
    Building* first = Standing(BuildingId::kPyle, HouseId::kBadGuy, 10, 10);
    Building* second = Standing(BuildingId::kPyle, HouseId::kBadGuy, 20, 10);
    Standing(BuildingId::kPyle, HouseId::kGoodGuy, 30, 10);  // another house's
    Building* hand =
        Standing(BuildingId::kHand, HouseId::kNeutral, 50, 10);  // shows the second side's designs
    Standing(BuildingId::kWeap, HouseId::kBadGuy, 40, 10);       // builds no infantry
    const InfantryType& rifleman = *InfantryTypeAt(InfantryId::kE1);
    EXPECT_EQ(rifleman.FindFactory(HouseId::kBadGuy), second);
    first->SetCombatFlag(CombatFlag::kPrimary, true);
    EXPECT_EQ(rifleman.FindFactory(HouseId::kBadGuy), first);

    // A barracks in radio contact is busy; one being sold or off the map is never found.
    first->contact = second;
    // The last argument says whether a busy barracks counts. With false the search passes over the
    // primary and settles for the second; with true the primary is found again despite its
    // contact.
    EXPECT_EQ(rifleman.FindFactory(HouseId::kBadGuy, false, false), second);
    EXPECT_EQ(rifleman.FindFactory(HouseId::kBadGuy, false, true), first);
    second->SetMission(Mission::Selling);
    // Nothing is left: the first barracks is busy and the second is being sold.
    EXPECT_EQ(rifleman.FindFactory(HouseId::kBadGuy, false, false), nullptr);
    first->contact = nullptr;
    first->RemoveFromMap();
    // Admitting busy barracks does not help here, as the first is off the map and the second is
    // still selling.
    EXPECT_EQ(rifleman.FindFactory(HouseId::kBadGuy, false, true), nullptr);
    second->SetMission(Mission::Guard);
    EXPECT_EQ(rifleman.FindFactory(HouseId::kBadGuy), second);

    // The type must belong to the designs the barracks shows, and may be refused by the house's rules.
    EXPECT_EQ(InfantryTypeAt(InfantryId::kE2)->FindFactory(HouseId::kNeutral), nullptr);  // first side's only
    EXPECT_EQ(rifleman.FindFactory(HouseId::kNeutral), hand);
    // A human side below the soldier's level may not train it.
    HumanSide side(HouseId::kBadGuy, 0);
    // Constructing the side emptied the house pool and took a new house from it. Without that
    // house the level checks below would mean nothing.
    ASSERT_TRUE(side.made());
    // The second argument switches the house's build rules on. At level 0 they refuse the
    // rifleman, while the same search without them still finds the barracks.
    EXPECT_EQ(rifleman.FindFactory(HouseId::kBadGuy, true, false), nullptr);
    EXPECT_EQ(rifleman.FindFactory(HouseId::kBadGuy, false, false), second);
    // Needs no undoing: HumanSide saved the level from before its construction and puts that one
    // back.
    BuildLevel = 99;
    EXPECT_EQ(rifleman.FindFactory(HouseId::kBadGuy, true, false), second);
}

// Asks which mouse action each kind of soldier is offered over an object. The order queue is not
// involved, because ActionOnObject only gives an answer.
TEST_F(InfantryOrdersTest, ActionsOfferedOverObjects) {
    const int32_t capturable = FirstCapturable();
    Building* enemy_tower = Standing(BuildingId::kGtwr, HouseId::kBadGuy, 10, 10);
    Building* enemy_plant = Standing(capturable, HouseId::kBadGuy, 20, 10);
    Building* enemy_eye = Standing(BuildingId::kEye, HouseId::kBadGuy, 30, 10);
    Building* own_barracks = Standing(BuildingId::kPyle, HouseId::kGoodGuy, 40, 10);
    Transport* plane = Carrier(transport_plane_, HouseId::kBadGuy, 10, 30);
    Transport* apc = Carrier(apc_, HouseId::kGoodGuy, 20, 30);
    // Without this script the question would go to the Combatant code. The Roger is what lets the
    // rifleman be offered kEnter.
    apc->Answer(RadioMessage::MayIBecomePassenger, RadioMessage::Roger);
    Infantry* commando = Man(InfantryId::kCommando, HouseId::kGoodGuy, 5, 40);
    Infantry* engineer = Man(InfantryId::kEngineer, HouseId::kGoodGuy, 6, 40);
    Infantry* rifleman = Man(InfantryId::kE1, HouseId::kGoodGuy, 7, 40);
    // Selected beforehand, so the case of the engineer over himself concerns an object that is
    // already selected.
    ASSERT_TRUE(engineer->Select(VoiceReply::Silent));

    struct Case {
        const char* what;
        Infantry* who;
        GameObject* over;
        int32_t scenario_number;
        GameMode game;
        int32_t action;
    };
    // The guarded type is tried on both sides of its limit: scenario 12 still offers the capture
    // and 13 does not, while a multiplayer game offers it at 13 as well.
    const Case cases[] = {
        {"commando on an enemy building", commando, enemy_tower, 1, GameMode::Single, MouseAction::kSabotage},
        {"rifleman on an enemy building", rifleman, enemy_tower, 1, GameMode::Single, MouseAction::kAttack},
        {"engineer on a capturable building", engineer, enemy_plant, 1, GameMode::Single,
         MouseAction::kCapture},
        {"engineer on one it cannot take", engineer, enemy_tower, 1, GameMode::Single, MouseAction::kNone},
        {"engineer on the guarded type early", engineer, enemy_eye, 12, GameMode::Single,
         MouseAction::kCapture},
        {"engineer on the guarded type late", engineer, enemy_eye, 13, GameMode::Single, MouseAction::kNone},
        {"engineer on it in multiplayer", engineer, enemy_eye, 13, GameMode::Ipx, MouseAction::kCapture},
        {"engineer on an empty plane", engineer, plane, 1, GameMode::Single, MouseAction::kCapture},
        {"rifleman on a transport that takes him", rifleman, apc, 1, GameMode::Single, MouseAction::kEnter},
        {"engineer on itself", engineer, engineer, 1, GameMode::Single, MouseAction::kNone},
        {"commando on an own building", commando, own_barracks, 1, GameMode::Single, MouseAction::kSelect},
    };
    for (const Case& c : cases) {
        // Both globals must be set before the call, since the answer for the guarded type depends
        // on them.
        ScenarioNumber = static_cast<uint32_t>(c.scenario_number);
        GameType = c.game;
        EXPECT_EQ(c.who->ActionOnObject(c.over), c.action) << c.what;
    }
    GameType = GameMode::Single;
    // A plane with passengers shows pips: the engineer is no use against it.
    plane->pips = 1;
    EXPECT_EQ(engineer->ActionOnObject(plane), MouseAction::kNone);
    // Passengers rule out only the capture. A soldier with a weapon is still offered the attack.
    EXPECT_EQ(rifleman->ActionOnObject(plane), MouseAction::kAttack);
}

// Gives four commands and expects three orders. Sabotage is queued as given, entering becomes a
// plain move to the carrier, and the capture and area guard commands together leave a single
// attack on the tower.
TEST_F(InfantryOrdersTest, OrdersFallBackWhenTheirGroundsAreGone) {
    Building* enemy_tower = Standing(BuildingId::kGtwr, HouseId::kBadGuy, 10, 10);
    Transport* apc = Carrier(apc_, HouseId::kGoodGuy, 20, 30);
    Infantry* commando = Man(InfantryId::kCommando, HouseId::kGoodGuy, 5, 40);
    commando->CommandOnObject(MouseAction::kSabotage, enemy_tower, VoiceReply::Silent);
    commando->CommandOnObject(MouseAction::kEnter, apc,
                              VoiceReply::Silent);  // the APC takes no passengers now
    commando->CommandOnObject(MouseAction::kCapture, enemy_tower, VoiceReply::Silent);
    commando->CommandOnObject(MouseAction::kAreaGuard, enemy_tower, VoiceReply::Silent);
    const std::vector<QueuedOrder> orders = QueuedOrders();
    // Must be fatal, because the checks below index the orders up to 2.
    ASSERT_EQ(orders.size(), 3u);
    EXPECT_EQ(orders[0].mission, Mission::Sabotage);
    EXPECT_EQ(orders[0].destination, enemy_tower->AsTarget());
    EXPECT_EQ(orders[1].mission, Mission::Move);
    EXPECT_EQ(orders[1].destination, apc->AsTarget());
    EXPECT_EQ(orders[2].mission, Mission::Attack);
    EXPECT_EQ(orders[2].target, enemy_tower->AsTarget());
}

// Follows the radio exchange that opens an Enter mission: "Come in.", then the request to load. A
// refusal at either step turns the mission into a move with the same destination; a refusal to
// load also makes the soldier sign off. A busy carrier is not called at all: the soldier keeps the
// Enter mission and holds the carrier in home_target.
TEST_F(InfantryOrdersTest, BoardingHandshake) {
    struct Case {
        const char* what;
        bool busy;             // the transport is already in contact with another
        RadioMessage come_in;  // its answer to "Come in."
        RadioMessage load;     // and to "I'm trying to load up now."
        Mission mission;       // the infantry's mission afterwards
        bool in_contact;
        std::vector<RadioMessage> heard;
    };
    using R = RadioMessage;
    const Case cases[] = {
        {"accepted", false, R::Roger, R::Roger, Mission::Enter, true, {R::ComeIn, R::TryingToLoad}},
        {"no room",
         false,
         R::Roger,
         R::UnableToComply,
         Mission::Move,
         false,
         {R::ComeIn, R::TryingToLoad, R::OverAndOut}},
        {"no answer", false, R::Static, R::Roger, Mission::Move, false, {R::ComeIn}},
        {"busy", true, R::Roger, R::Roger, Mission::Enter, false, {}},
    };
    for (const Case& c : cases) {
        Transport* apc = Carrier(apc_, HouseId::kGoodGuy, 20, 30);
        Transport* other = Carrier(apc_, HouseId::kGoodGuy, 25, 30);
        // Any contact other than the soldier makes the carrier busy; the second carrier exists
        // only to be that contact.
        if (c.busy) apc->contact = other;
        apc->Answer(R::ComeIn, c.come_in);
        apc->Answer(R::TryingToLoad, c.load);
        // Being scripted, this message takes Transport's own branch, which clears the carrier's
        // contact when the soldier signs off.
        apc->Answer(R::OverAndOut, R::Roger);
        Infantry* man = Man(InfantryId::kE1, HouseId::kGoodGuy, 22, 30);
        man->SetMission(Mission::Enter);
        man->AssignDestination(apc->AsTarget());
        man->CommenceMission();
        EXPECT_EQ(apc->Heard(), c.heard) << c.what;
        EXPECT_EQ(man->GetMission(), c.mission) << c.what;
        EXPECT_EQ(man->contact == apc, c.in_contact) << c.what;
        EXPECT_EQ(man->destination, apc->AsTarget()) << c.what;
        EXPECT_EQ(man->home_target, c.busy ? apc->AsTarget() : kNoTarget) << c.what;
        man->contact = nullptr;
        man->Delete();
        // Removes both carriers, so the next case builds new ones on the same cells with no
        // scripts and an empty record.
        transports_.ResetPool();
    }
}

// A prone soldier gets up only when three things meet: he belongs to the human player, his type is
// not a fearful one, and the order repeats the destination he already has. Each of the last three
// cases breaks one of them.
TEST_F(InfantryOrdersTest, ProneSoldierGetsUpWhenSentAgain) {
    struct Case {
        int32_t type;
        HouseId house;
        bool same_destination;
        int8_t action;
    };
    const Case cases[] = {
        {InfantryId::kE1, HouseId::kGoodGuy, true, InfantryAction::kGetUp},
        {InfantryId::kE1, HouseId::kGoodGuy, false, InfantryAction::kProne},
        {InfantryId::kE1, HouseId::kBadGuy, true, InfantryAction::kProne},   // computer houses are left lying
        {InfantryId::kE5, HouseId::kGoodGuy, true, InfantryAction::kProne},  // a fearful type stays down
    };
    for (const Case& c : cases) {
        Infantry* man = Man(c.type, c.house, 30, 30);
        // Written straight into the field, so that the AssignDestination call below is the only
        // order that can make him rise.
        man->destination = CellToTarget(CellXY(35, 30));
        man->DoAction(InfantryAction::kLieDown, true);
        man->DoAction(InfantryAction::kProne, true);
        ASSERT_TRUE(man->IsProne());
        // Cell (35, 30) repeats the standing order; (36, 30) is a new one and leaves him prone.
        man->AssignDestination(c.same_destination ? CellToTarget(CellXY(35, 30))
                                                  : CellToTarget(CellXY(36, 30)));
        EXPECT_EQ(man->action, c.action) << c.type << " " << IndexOf(c.house);
        man->Delete();
    }
}

// Starts with the commando already inside the tower's cell and calls OnCellEntered directly, which
// spares the walk and makes the charge the result of one call.
TEST_F(InfantryOrdersTest, SaboteurChargesTheBuildingAndRuns) {
    Building* tower = Standing(BuildingId::kGtwr, HouseId::kBadGuy, 20, 20);
    Infantry* commando = Man(InfantryId::kCommando, HouseId::kGoodGuy, 20, 20, 1);
    commando->SetMission(Mission::Sabotage);
    commando->destination = tower->AsTarget();
    commando->OnCellEntered(true);
    EXPECT_TRUE(tower->HasBuildingFlag(BuildingFlag::kCharge));
    // The mask leaves the top bit of the flash value out of the comparison.
    EXPECT_EQ(tower->flash.value & 0x7F, 20);
    EXPECT_EQ(tower->demolisher, commando->AsTarget());
    // Laying the charge costs him the full reload delay, as RearmTime gives it.
    EXPECT_EQ(commando->rearm, commando->RearmTime(false));
    // It runs (the human player's infantry too) to a free neighbour cell, away from the charge.
    EXPECT_EQ(commando->GetMission(), Mission::Move);
    ASSERT_TRUE(TargetIsSet(commando->destination));
    EXPECT_NE(TargetToCellNumber(commando->destination), tower->Cell());
    // The option word must read zero afterwards: making the soldier run may not leave an option
    // switched on.
    EXPECT_EQ(SpecialOptions, 0u);

    // The charge burns 20 frames, then takes the tower down for the saboteur's side.
    LastDemolishedType = 255;
    // The two runs close in on the moment of collapse: after 19 frames the tower still has
    // strength, and after 21 it has none.
    Run(tower, 19);
    EXPECT_GT(tower->strength, 0);
    Run(tower, 2);
    EXPECT_EQ(tower->strength, 0);
    EXPECT_EQ(LastDemolishedType, BuildingId::kGtwr);
}

// Takes an engineer from a bare target to a finished capture. AssignTarget alone already gives him
// the building as destination, and the attack mission then turns into a capture.
TEST_F(InfantryOrdersTest, EngineerWalksToTheBuildingAndTakesItOver) {
    Building* plant = Standing(FirstCapturable(), HouseId::kBadGuy, 20, 20);
    Infantry* engineer = Man(InfantryId::kEngineer, HouseId::kGoodGuy, 14, 21);
    engineer->AssignTarget(plant->AsTarget());
    EXPECT_EQ(engineer->destination, plant->AsTarget());
    EXPECT_EQ(engineer->MissionAttack(), 1);
    engineer->CommenceMission();
    EXPECT_EQ(engineer->GetMission(), Mission::Capture);
    // The 600 frames are an upper limit. Run stops sooner, when the engineer is used up by the
    // capture, which is why the pool is empty afterwards.
    Run(engineer, 600);
    EXPECT_EQ(plant->owner, HouseId::kGoodGuy);
    EXPECT_EQ(InfantryPool.LiveCount(), 0);
}

// Checks when a target by itself also becomes the destination. In single player the engineer heads
// for the plant in scenario 12 but not in 13, and he does not head for the guarded type even in
// scenario 1, though the mouse offers its capture there. Multiplayer lifts both limits for that
// type.
TEST_F(InfantryOrdersTest, UnarmedCapturerHeadsForBuildingsWhereAllowed) {
    Building* plant = Standing(FirstCapturable(), HouseId::kBadGuy, 20, 20);
    Building* eye = Standing(BuildingId::kEye, HouseId::kBadGuy, 30, 20);
    Building* tower = Standing(BuildingId::kGtwr, HouseId::kBadGuy, 40, 20);
    struct Case {
        int32_t type;
        Building* target;
        int32_t scenario_number;
        GameMode game;
        bool heads;
    };
    const Case cases[] = {
        {InfantryId::kEngineer, plant, 12, GameMode::Single, true},
        {InfantryId::kEngineer, plant, 13, GameMode::Single, false},
        {InfantryId::kEngineer, eye, 1, GameMode::Single, false},
        {InfantryId::kEngineer, eye, 20, GameMode::Ipx, true},
        {InfantryId::kEngineer, tower, 1, GameMode::Single, false},
        {InfantryId::kCommando, plant, 1, GameMode::Single, false},  // armed: it fights instead
    };
    for (const Case& c : cases) {
        ScenarioNumber = static_cast<uint32_t>(c.scenario_number);
        GameType = c.game;
        Infantry* man = Man(c.type, HouseId::kGoodGuy, 10, 40);
        man->AssignTarget(c.target->AsTarget());
        // Compares two truth values, so a case with heads false asks only that the destination is
        // not the target.
        EXPECT_EQ(man->destination == c.target->AsTarget(), c.heads)
            << c.type << " " << static_cast<int32_t>(c.target->Type()->id) << " " << c.scenario_number;
        man->Delete();
    }
    // The last case need not leave the game in single player, so the mode is put back for the
    // tests that follow.
    GameType = GameMode::Single;
}

// The contact and the kUnloading flag together mark a soldier on his way out. Entering the cell
// ends that state: he reports clear, loses the contact and makes a gesture that differs by house.
// Only the commando adds the sound.
TEST_F(InfantryOrdersTest, LeavingATransport) {
    Transport* apc = Carrier(apc_, HouseId::kGoodGuy, 20, 30);
    struct Case {
        int32_t type;
        HouseId house;
        int8_t gesture;
        int32_t rock_and_roll;  // ROKROLL1
    };
    const Case cases[] = {
        {InfantryId::kE1, HouseId::kGoodGuy, InfantryAction::kGesture1, 0},
        {InfantryId::kE1, HouseId::kBadGuy, InfantryAction::kGesture3, 0},
        {InfantryId::kCommando, HouseId::kGoodGuy, InfantryAction::kGesture1, 1},
    };
    for (const Case& c : cases) {
        // Both logs start empty for each case, otherwise the first message heard and the sound
        // count would include the case before.
        calls.clear();
        apc->ClearHeard();
        Infantry* man = Man(c.type, c.house, 21, 30);
        man->contact = apc;
        man->SetMobileFlag(MobileFlag::kUnloading, true);
        man->OnCellEntered(true);
        // "I'm clear." ends the contact.
        ASSERT_FALSE(apc->Heard().empty());
        EXPECT_EQ(apc->Heard().front(), RadioMessage::ImClear) << c.type;
        EXPECT_EQ(man->contact, nullptr);
        EXPECT_EQ(man->action, c.gesture) << c.type << " " << IndexOf(c.house);
        EXPECT_EQ(Sounds(9), c.rock_and_roll);
        EXPECT_FALSE(man->IsLeavingTransport());
        // Repeated here because the check above does not stop the test: the soldier is deleted
        // without a contact even if that check failed.
        man->contact = nullptr;
        man->Delete();
    }

    // On its way out it keeps telling the transport to redraw itself.
    {
        apc->ClearHeard();
        Infantry* man = Man(InfantryId::kE1, HouseId::kGoodGuy, 21, 30);
        man->contact = apc;
        man->SetMobileFlag(MobileFlag::kUnloading, true);
        // A drive to the next cell at full speed gives the single AI() call below a movement to
        // carry out.
        ASSERT_TRUE(man->StartDrive(CellToCoord(CellXY(22, 30))));
        man->SetSpeed(255);
        man->AI();
        const std::vector<RadioMessage> heard = apc->Heard();
        // Looks through the whole record, as the redraw message need not be the first or only one.
        EXPECT_NE(std::find(heard.begin(), heard.end(), RadioMessage::WeBumped), heard.end());
        man->contact = nullptr;
        man->Delete();
    }

    // A cell it may only enter on its way out of a transport: water, or the transport's own cell.
    Cell& water = map_.CellAt(CellXY(22, 31));
    water.land = LandType::Water;
    Infantry* man = Man(InfantryId::kE1, HouseId::kGoodGuy, 21, 31);
    man->SetMission(Mission::Enter);
    man->destination = apc->AsTarget();
    EXPECT_EQ(man->CanEnterCell(CellXY(22, 31), -1), PassResult::Blocked);
    EXPECT_EQ(man->CanEnterCell(CoordToCell(apc->coord), -1), PassResult::FriendParked);
    // Only this flag changes between the two pairs of checks. Mission and destination stay as they
    // were, so the flag alone opens both cells.
    man->SetMobileFlag(MobileFlag::kUnloading, true);
    EXPECT_EQ(man->CanEnterCell(CellXY(22, 31), -1), PassResult::Free);
    EXPECT_EQ(man->CanEnterCell(CoordToCell(apc->coord), -1), PassResult::Free);
}

// Four men on spots 1 to 4 and the newcomer on spot 0 fill the cell. His arrival must send at
// least one of the four elsewhere; the test does not ask that all of them find a way out.
TEST_F(InfantryOrdersTest, FullCellScattersWhenSomeoneLeavesATransportIntoIt) {
    Transport* apc = Carrier(apc_, HouseId::kBadGuy, 20, 30);
    std::vector<Infantry*> crowd;
    for (int32_t spot = 1; spot < 5; ++spot) crowd.push_back(Man(7, HouseId::kBadGuy, 21, 30, spot));
    Infantry* last = Man(InfantryId::kE1, HouseId::kBadGuy, 21, 30, 0);
    last->contact = apc;
    last->SetMobileFlag(MobileFlag::kUnloading, true);
    last->OnCellEntered(true);
    int32_t moving = 0;
    for (Infantry* man : crowd) moving += TargetIsSet(man->destination) ? 1 : 0;
    EXPECT_GT(moving, 0);
    last->contact = nullptr;
}

TEST_F(InfantryOrdersTest, GivingUpAMoveScoldsOnlyAfterAnAcknowledgement) {
    // Walled in on every side; the destination is far away and this is the last try.
    for (int32_t direction = 0; direction < 8; ++direction) {
        map_.CellAt(static_cast<CellNumber>(CellXY(30, 30) + AdjacentCellOffset[direction])).overlay = 1;
    }
    // Confirms that overlay 1, put on all eight neighbours, counts as a wall. Otherwise the
    // soldier could simply walk away.
    ASSERT_TRUE(IsWallOverlay(1));
    for (const bool acknowledged : {true, false}) {
        calls.clear();
        Infantry* man = Man(InfantryId::kE1, HouseId::kGoodGuy, 30, 30);
        man->SetMission(Mission::Move);
        man->destination = CellToTarget(CellXY(40, 30));
        // With one try left, the single AI() call below has to give the move up.
        man->retries = 1;
        // Comes after the log is cleared and before the move fails, so this acknowledgement is the
        // only difference between the two rounds.
        if (acknowledged) man->VoiceMove();
        man->AI();
        EXPECT_FALSE(TargetIsSet(man->destination));
        EXPECT_EQ(Sounds(61), acknowledged ? 1 : 0);  // SCOLD2
        man->Delete();
    }
}

TEST_F(InfantryOrdersTest, BlockedByAnEnemyTheSoldierAttacksIt) {
    // Walled in but for the east, where an enemy vehicle stands.
    for (int32_t direction = 0; direction < 8; ++direction) {
        // Direction 2 is east, from (30, 30) to (31, 30), the cell the enemy vehicle takes.
        if (direction == 2) continue;
        map_.CellAt(static_cast<CellNumber>(CellXY(30, 30) + AdjacentCellOffset[direction])).overlay = 1;
    }
    Transport* tank = Carrier(apc_, HouseId::kBadGuy, 31, 30);
    Infantry* man = Man(InfantryId::kE1, HouseId::kGoodGuy, 30, 30);
    // Breakable means the way can be opened by attacking, unlike the walls around him. The rest of
    // the test depends on this result.
    ASSERT_EQ(man->CanEnterCell(CellXY(31, 30), 2), PassResult::Breakable);
    man->SetMission(Mission::Move);
    man->destination = CellToTarget(CellXY(36, 30));
    man->AI();
    EXPECT_FALSE(man->HasPath());
    EXPECT_FALSE(man->IsDriving());
    EXPECT_EQ(man->target, tank->AsTarget());
    // The attack is only queued at this point; the target is already set.
    EXPECT_EQ(man->queued_mission, Mission::Attack);

    // A path planned earlier that now runs into a taken cell is dropped; while the path countdown runs
    // no new one is sought.
    man->SetMission(Mission::Move);
    // Cleared so that a target found after the next AI() call could only come from that call.
    man->target = kNoTarget;
    man->destination = CellToTarget(CellXY(36, 30));
    // A path of one step, east into the vehicle, closed by the end mark.
    man->path[0] = 2;
    man->path[1] = kPathEnd;
    // The running countdown is what sets this half apart. The path is dropped as before, but
    // without a new search the soldier does not pick the vehicle as his target.
    man->path_countdown.Set(100);
    man->AI();
    EXPECT_FALSE(man->HasPath());
    EXPECT_EQ(man->target, kNoTarget);
}

TEST_F(InfantryOrdersTest, IdleCommandoCallsOnlyForThePlayer) {
    for (const HouseId house : {HouseId::kGoodGuy, HouseId::kBadGuy}) {
        calls.clear();
        Infantry* commando = Man(InfantryId::kCommando, house, 30, 30);
        // Idle actions are drawn at random, so many draws are made to give the call a chance to
        // come up. Standing is restored each time, so that no draw starts from the gesture of the
        // one before.
        for (int32_t i = 0; i < 2000; ++i) {
            commando->action = InfantryAction::kStand;
            commando->RandomIdleAction();
        }
        EXPECT_EQ(Sounds(1) > 0, house == HouseId::kGoodGuy) << IndexOf(house);  // CMON1
        commando->Delete();
    }
}

// Whether anyone survives is a matter of chance, so seeds from 1 to 39 are tried until one yields
// survivors. Setting the seed makes each attempt repeatable.
TEST_F(InfantryOrdersTest, CivilianSurvivorsOfABuildingAreNamedSurvivors) {
    int32_t survivors = 0;
    for (uint32_t seed = 1; seed < 40 && survivors == 0; ++seed) {
        SeedRandomNumbers(seed);
        Building* silo = Standing(BuildingId::kSilo, HouseId::kBadGuy, 20, 20);
        int32_t damage = 5000;
        silo->TakeDamage(damage, 0, 0, nullptr);
        // Lets 20 frames pass before the pool is counted, time for survivors to appear.
        Run(silo, 20);
        for (int32_t i = 0; i < InfantryPool.LiveCount(); ++i) {
            Infantry* man = InfantryPool.LiveObjectAt(i);
            EXPECT_TRUE(man->Type().IsCivilian());
            EXPECT_NE(man->infantry_flags & InfantryState::kSurvivor, 0u);
            EXPECT_EQ(man->FullName(), 650);
            ++survivors;
        }
    }
    // Without this check the test would pass when no seed gave a survivor, as the checks in the
    // inner loop would never run.
    EXPECT_GT(survivors, 0);
}

}  // namespace
