// The bus store: first-run ownership, paging with its wrap-around, buying
// and the rounding of the stored cash, selecting an owned bus, the message
// box and its timer, the video reward, cash changed by other screens, and
// bus indexes outside the configured buses.
#include "MenuScene.h"
#include "engine/core/Log.h"
#include "gameplay/StoreKeys.h"

#include <gtest/gtest.h>

namespace {

// The default of -1 keeps a key that was not written apart from a stored 0, which marks a locked
// bus. Tests that check whether a start writes defaults rely on this difference.
int32_t Lock(MenuScene& s, int bus, int32_t missing = -1) {
    return s.w.store().GetInt(StoreKeys::PlayerLock(bus), missing);
}

// The shown bus's price and numbers, as the store labels show them.
std::string Card(MenuScene& s) {
    // Joining the labels lets one comparison check the values and their order: "0 90 5.5 6 4.5
    // 220" is a price of 0 followed by the five numbers.
    std::string out = s.price->text;
    for (RichText* n : s.numbers) out += " " + n->text;
    return out;
}

}  // namespace

// No lock keys are stored beforehand, so the start itself must hand out the first bus and write 0
// for buses 1 to 3.
TEST(BusStoreTest, FirstRunOwnsTheFirstBusOnly) {
    MenuScene s;
    SettingsStore& store = s.w.store();
    store.SetInt(StoreKeys::TotalCash, 1200);
    s.Start();
    EXPECT_EQ(Lock(s, 0), 1);
    for (int bus = 1; bus <= 3; ++bus) EXPECT_EQ(Lock(s, bus), 0) << bus;
    EXPECT_FALSE(store.HasKey(StoreKeys::PlayerLock(4))) << "the last bus's key is never written";
    EXPECT_EQ(store.GetInt(StoreKeys::SelectedPlayer, -1), 0);

    // One digit per bus model in index order, with 1 for a model that is active.
    EXPECT_EQ(s.Models(), "10000");
    EXPECT_EQ(Card(s), "0 90 5.5 6 4.5 220");
    // The bars repeat the card's numbers in the same order: bars 0, 1 and 3 match its first,
    // second and fourth number, 90, 5.5 and 4.5.
    EXPECT_FLOAT_EQ(s.bars[0]->Value(), 90.0f);
    EXPECT_FLOAT_EQ(s.bars[1]->Value(), 5.5f);
    EXPECT_FLOAT_EQ(s.bars[3]->Value(), 4.5f);
    EXPECT_EQ(s.SpriteOf(s.buyButton), "next");
    EXPECT_FALSE(s.padlock->ActiveSelf());
    EXPECT_FALSE(s.store->isBuy);
    EXPECT_EQ(s.storeCash->text, "1200");
}

TEST(BusStoreTest, LaterStartsKeepOwnershipAndOpenOnTheFirstBus) {
    MenuScene again;
    SettingsStore& later = again.w.store();
    later.SetInt(StoreKeys::PlayerLock(0), 1);
    later.SetInt(StoreKeys::PlayerLock(2), 1);
    later.SetInt(StoreKeys::SelectedPlayer, 2);
    again.Start();
    // With ownership already stored the start fills in no defaults, so bus 1's key stays missing
    // and reads as -1, not 0.
    EXPECT_EQ(Lock(again, 1), -1);
    EXPECT_EQ(Lock(again, 2), 1);
    EXPECT_EQ(later.GetInt(StoreKeys::SelectedPlayer), 2);
    // The stored selection and the shown bus are separate: bus 2 stays selected while the store
    // opens on bus 0.
    EXPECT_EQ(again.store->Index, 0);
    EXPECT_EQ(again.Models(), "10000");
}

TEST(BusStoreTest, PagingWrapsAtBothEndsAndHidesThePreviousModel) {
    MenuScene s;
    s.w.store().SetInt(StoreKeys::PlayerLock(0), 1);
    s.w.store().SetInt(StoreKeys::PlayerLock(3), 1);
    s.Start();
    // Four presses walk from bus 0 to bus 4, and the fifth wraps from the last index to 0. Two 1
    // digits would mean that the model paged away from was left showing.
    const char* forward[] = {"01000", "00100", "00010", "00001", "10000"};
    for (const char* models : forward) {
        s.store->Next();
        EXPECT_EQ(s.Models(), models);
    }
    s.store->Previous();
    EXPECT_EQ(s.Models(), "00001");
    EXPECT_EQ(s.store->Index, 4);
    // OldIndex is the bus the page turned away from, also across the wrap from 0 to 4.
    EXPECT_EQ(s.store->OldIndex, 0);
    EXPECT_EQ(Card(s), "10000 120 8 8 7 400");
    EXPECT_EQ(s.SpriteOf(s.buyButton), "buy");
    // Bus 4 has no lock key here, and a missing key counts as locked.
    EXPECT_TRUE(s.padlock->ActiveSelf());
    EXPECT_TRUE(s.store->isBuy);

    s.store->Previous();  // bus 3 is owned
    EXPECT_EQ(s.Models(), "00010");
    EXPECT_EQ(s.SpriteOf(s.buyButton), "next");
    EXPECT_FALSE(s.padlock->ActiveSelf());
    EXPECT_FALSE(s.store->isBuy);
}

TEST(BusStoreTest, ASingleBusPagesOntoItself) {
    MenuScene one({.buses = 1});
    one.Start();
    // With one bus the old and the new index are both 0. Hiding the old model after showing the
    // new one would leave nothing on screen.
    one.store->Next();
    one.store->Previous();
    EXPECT_EQ(one.Models(), "1");
    EXPECT_EQ(one.store->Index, 0);
}

TEST(BusStoreTest, BuyingPaysFromTheCashAndRoundsTheStoredCash) {
    // A purchase stores the remaining cash as a whole number, with halves going to the even
    // neighbour: 1250.5 - 1000 = 250.5 is stored as 250, but 1251.5 - 1000 = 251.5 as 252. The
    // label keeps the fraction. A refusal stores nothing, so 999.99 in hand leaves the stored 900
    // alone instead of turning it into 1000.
    struct Case {
        float cash;  // the store's cash when the button is pressed
        float price;
        const char* message;
        int32_t storedCash;  // "TotalCash" afterwards
        int32_t lock;        // "PlayerLock1" afterwards
        const char* shownCash;
    } cases[] = {
        {900.0f, 1000.0f, "Not Enough Coins!", 900, 0, "900"},
        {999.99f, 1000.0f, "Not Enough Coins!", 900, 0, "900"},
        {1000.0f, 1000.0f, "Purchased!", 0, 1, "0"},
        {1250.5f, 1000.0f, "Purchased!", 250, 1, "250.5"},
        {1251.5f, 1000.0f, "Purchased!", 252, 1, "251.5"},
        {1000.0f, 749.5f, "Purchased!", 250, 1, "250.5"},
        {1000.0f, 748.5f, "Purchased!", 252, 1, "251.5"},
        {1000.0f, 749.75f, "Purchased!", 250, 1, "250.25"},
    };
    for (const Case& c : cases) {
        MenuScene s;
        SettingsStore& store = s.w.store();
        store.SetInt(StoreKeys::TotalCash, 900);
        store.SetInt(StoreKeys::SelectedPlayer, 0);
        s.store->StoreElements[1]._Price = c.price;
        s.Start();
        s.store->Next();
        // Set after Start, which takes its cash from the stored whole number. Fractions such as
        // 1250.5 can be tried in no other way through that key.
        s.store->_TotalCash = c.cash;
        LogCapture log;
        s.store->Buy();
        const std::string at = std::to_string(c.cash) + " for " + std::to_string(c.price);
        EXPECT_TRUE(s.dialogue->ActiveSelf()) << at;
        EXPECT_EQ(s.dialogueText->text, c.message) << at;
        EXPECT_EQ(store.GetInt(StoreKeys::TotalCash), c.storedCash) << at;
        EXPECT_EQ(Lock(s, 1), c.lock) << at;
        EXPECT_EQ(store.GetInt(StoreKeys::SelectedPlayer), 0) << at << ": buying does not select";
        if (c.lock == 1) {
            EXPECT_EQ(s.storeCash->text, c.shownCash) << at;
            EXPECT_EQ(s.SpriteOf(s.buyButton), "next") << at;
            EXPECT_FALSE(s.padlock->ActiveSelf()) << at;
            EXPECT_FALSE(s.store->isBuy) << at;
            EXPECT_EQ(s.Models(), "01000") << at;
        } else {
            EXPECT_TRUE(log.Contains("Not Enough Coins!")) << at;
            EXPECT_TRUE(s.store->isBuy) << at;
            EXPECT_TRUE(s.padlock->ActiveSelf()) << at;
        }
    }
}

TEST(BusStoreTest, MainButtonOnAnOwnedBusSelectsItAndOpensTheCities) {
    MenuScene s;
    SettingsStore& store = s.w.store();
    store.SetInt(StoreKeys::PlayerLock(0), 1);
    store.SetInt(StoreKeys::PlayerLock(2), 1);
    store.SetInt(StoreKeys::TotalCash, 1000);
    s.Start();
    s.menu->Store();
    s.store->Next();
    s.store->Next();
    s.store->Buy();
    EXPECT_EQ(store.GetInt(StoreKeys::SelectedPlayer), 2);
    // Compared with "0000011" while the store is open, the third digit is the city list and the
    // sixth is the store.
    EXPECT_EQ(s.Panels(), "0010001");
    EXPECT_FALSE(s.showroom->ActiveSelf());
    EXPECT_EQ(store.GetInt(StoreKeys::TotalCash), 1000);

    // Bought, then selected with a second press.
    s.menu->Store();
    // The store kept its place on bus 2 while it was closed, so one step back reaches bus 1, whose
    // price of 1000 takes the whole cash.
    s.store->Previous();
    s.store->Buy();
    EXPECT_EQ(store.GetInt(StoreKeys::TotalCash), 0);
    EXPECT_EQ(store.GetInt(StoreKeys::SelectedPlayer), 2);
    EXPECT_EQ(s.Panels(), "0000011");
    // The first press bought the bus and left the store open. The same button now finds it owned
    // and selects it.
    s.store->Buy();
    EXPECT_EQ(store.GetInt(StoreKeys::SelectedPlayer), 1);
    EXPECT_EQ(s.Panels(), "0010001");
}

TEST(BusStoreTest, EachMessageShowsForItsOwnThreeSeconds) {
    MenuScene s;
    s.Start();
    s.store->Next();  // a locked bus, no cash
    s.store->Buy();
    EXPECT_EQ(s.dialogueText->text, "Not Enough Coins!");
    // Still open at 2.95 seconds and closed within the next 0.1, so the message lasts between 2.95
    // and 3.05 seconds of game time.
    s.RunGameSeconds(2.95);
    EXPECT_TRUE(s.dialogue->ActiveSelf());
    ASSERT_TRUE(s.RunUntil([&] { return !s.dialogue->ActiveSelf(); }, 0.1f));

    // A second message one second after the first replaces it and keeps its full time.
    s.store->Buy();
    s.RunGameSeconds(1.0);
    s.store->AddCashWatchVideo();
    EXPECT_EQ(s.dialogueText->text, "Watch to Get Cash");
    // This is 3.95 seconds after the first message, well past the 3 seconds at which a timer left
    // running from it would have closed the box.
    s.RunGameSeconds(2.95);
    EXPECT_TRUE(s.dialogue->ActiveSelf()) << "the first message's timer does not close the second";
    ASSERT_TRUE(s.RunUntil([&] { return !s.dialogue->ActiveSelf(); }, 0.1f));
    EXPECT_EQ(s.w.store().GetInt(StoreKeys::TotalCash), 0) << "the watch-video button pays nothing";

    // The message holds while the menu is frozen by the quit confirmation.
    s.store->Buy();
    s.menu->ShowQuit();
    // The timer counts game time, which the quit confirmation holds, so five seconds of frames do
    // not bring it to its end.
    s.w.RunSeconds(5.0f);
    EXPECT_TRUE(s.dialogue->ActiveSelf());
}

TEST(BusStoreTest, VideoRewardAddsOneHundred) {
    struct Case {
        float cash;
        int32_t stored;
        const char* shown;
    } cases[] = {{250.0f, 350, "350"}, {250.5f, 350, "350.5"}, {0.0f, 100, "100"}};
    for (const Case& c : cases) {
        MenuScene s;
        s.w.store().SetInt(StoreKeys::TotalCash, 250);
        s.Start();
        // The reward is added to the store's own cash while the stored number is unchanged since
        // the start: with 0 in hand and 250 stored the result is 100, not 350. The half rounds as
        // in a purchase, so 350.5 is stored as 350.
        s.store->_TotalCash = c.cash;
        s.store->RewardForWatchVideo();
        EXPECT_EQ(s.w.store().GetInt(StoreKeys::TotalCash), c.stored) << c.cash;
        EXPECT_EQ(s.storeCash->text, c.shown) << c.cash;
    }
}

TEST(BusStoreTest, CashPaidByAnotherScreenIsNotOverwritten) {
    MenuScene s;
    SettingsStore& store = s.w.store();
    store.SetInt(StoreKeys::TotalCash, 900);
    s.Start();
    store.SetInt(StoreKeys::TotalCash, 1500);  // a daily reward of 600 while the store is open
    s.store->Next();
    // The price of 1000 must come off the new 1500, leaving 500. The 900 read at the start would
    // not even have paid for the bus.
    s.store->Buy();
    EXPECT_EQ(s.dialogueText->text, "Purchased!");
    EXPECT_EQ(store.GetInt(StoreKeys::TotalCash), 500);
    EXPECT_EQ(s.storeCash->text, "500");

    store.SetInt(StoreKeys::TotalCash, 700);  // an ads reward of 200
    // 700 + 100 = 800. Adding to the 500 left by the purchase would give 600 and lose the 200 paid
    // in between.
    s.store->RewardForWatchVideo();
    EXPECT_EQ(store.GetInt(StoreKeys::TotalCash), 800);
    EXPECT_EQ(s.storeCash->text, "800");
}

TEST(BusStoreTest, TheCashLabelShowsCashPaidOnAnotherScreenAtOnce) {
    MenuScene s;
    SettingsStore& store = s.w.store();
    store.SetInt(StoreKeys::TotalCash, 900);
    s.Start();
    EXPECT_EQ(s.storeCash->text, "900");
    store.SetInt(StoreKeys::TotalCash, 1500);  // a doubled daily reward paid on its own screen
    // One frame is enough for the label and the store's own cash to follow the stored number, with
    // no button pressed.
    s.w.Tick();
    EXPECT_EQ(s.storeCash->text, "1500");
    EXPECT_FLOAT_EQ(s.store->_TotalCash, 1500.0f);
}

TEST(BusStoreTest, BusIndexesOutsideTheBusesChangeNothing) {
    MenuScene s;
    SettingsStore& store = s.w.store();
    store.SetInt(StoreKeys::TotalCash, 100000);
    s.Start();
    LogCapture log;
    // 5 is the first index past the last bus, and the largest int would overflow if 1 were added
    // to it before the check. The cash far exceeds the last bus's 10000, so a shortage of coins
    // cannot be what stops the purchase.
    for (int32_t index : {5, -1, 2147483647}) {
        s.store->Index = index;
        s.store->isBuy = true;
        s.store->Buy();
        EXPECT_EQ(store.GetInt(StoreKeys::TotalCash), 100000) << index;
        EXPECT_EQ(store.GetInt(StoreKeys::SelectedPlayer), 0) << index;
        // The refusal goes to the log and not to the player's message box.
        EXPECT_FALSE(s.dialogue->ActiveSelf()) << index;
    }
    EXPECT_TRUE(log.Contains("is not one of the 5 configured buses"));

    // Paging from outside the list starts again at an end.
    s.store->Index = 9;
    s.store->Next();
    EXPECT_EQ(s.store->Index, 0);
    EXPECT_EQ(s.Models(), "10000");
    s.store->Index = 9;
    s.store->Previous();
    EXPECT_EQ(s.store->Index, 4);
    EXPECT_TRUE(s.models[4]->ActiveSelf());
}

TEST(BusStoreTest, NoBusesAtAll) {
    // The store opens empty and its buttons do nothing.
    MenuScene none({.buses = 0});
    none.Start();
    // The start still writes bus 0 as owned and selected although no such bus exists, so these
    // keys do not prove that there is a bus to show.
    EXPECT_EQ(Lock(none, 0), 1);
    none.store->Next();
    none.store->Previous();
    none.store->Buy();
    EXPECT_EQ(none.store->Index, 0);
    EXPECT_EQ(none.price->text, "");
    EXPECT_EQ(none.w.store().GetInt(StoreKeys::SelectedPlayer, -1), 0);
}
