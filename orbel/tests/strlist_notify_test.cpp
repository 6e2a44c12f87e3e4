/*
 * Exercises a notifier with pooled handler lists, then string, pair, bucket, counted and queue
 * containers, through their public calls. In the notifier tests a local object is registered as
 * the context beside a free function; that function casts the context back and appends a name to a
 * shared log, which is compared with the expected call order. The handler list pool is reached
 * through one shared instance, so its count carries over between tests and is checked against a
 * baseline or after filling it to its limit. A randomised test changes a plain vector model in
 * step with the notifier and compares the two after each delivery. The container tests mostly
 * check result codes, order and who owns the copies.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "orbel/NOTIFY.h"
#include "orbel/STRLIST.h"

// ---- Notifier ----

namespace {

// A listener that records every call it receives in a shared log.
struct Listener {
    std::string name;
    std::vector<std::string>* log;
    bool stop = false;
    std::int32_t code = 0;
    void* parameter = nullptr;
    void* sender = nullptr;
};

// The context is the pointer given to AddHandler, so it must point to a Listener that is still
// alive. The stop flag is raised here but never cleared, so a handler cannot undo a stop.
void Record(std::int32_t code, void* parameter, void* sender, void* context, bool* stop) {
    auto* l = static_cast<Listener*>(context);
    l->log->push_back(l->name);
    l->code = code;
    l->parameter = parameter;
    l->sender = sender;
    if (l->stop) *stop = true;
}

// Counts the spare lists of the shared pool. The number depends on what ran earlier, so a test
// cannot assume it starts at zero.
std::int32_t PoolCount() { return clsHandlerListPool::Instance().GetCount(); }

}  // namespace

TEST(Notifier, CallsTheLastAddedFirstAndAStopEndsTheDelivery) {
    std::vector<std::string> log;
    // The log and listeners are declared before the notifier, so they are destroyed after it and
    // its context pointers stay valid for its whole life.
    Listener a{"A", &log}, b{"B", &log}, c{"C", &log};
    clsNotifier n;
    EXPECT_FALSE(n.Notify(1, nullptr, nullptr));  // nobody to tell
    n.AddHandler(&a, Record);
    EXPECT_EQ(n.GetHandlerList(), nullptr);  // one handler lives inline
    n.AddHandler(&b, Record);
    n.AddHandler(&c, Record);
    ASSERT_NE(n.GetHandlerList(), nullptr);
    // Adding the second handler moved the first out of the inline slot; the handlers now sit in
    // the list and the slot is empty.
    EXPECT_EQ(n.GetInlineContext(), nullptr);

    int parameter = 0, sender = 0;
    // Three handlers run and the result is still false: it reports whether somebody stopped the
    // delivery, not whether anybody was called.
    EXPECT_FALSE(n.Notify(0x50002, &parameter, &sender));
    EXPECT_EQ(log, (std::vector<std::string>{"C", "B", "A"}));
    // A is called last, so its fields show that the arguments reach the end of the walk unchanged.
    EXPECT_EQ(a.code, 0x50002);
    EXPECT_EQ(a.parameter, &parameter);
    EXPECT_EQ(a.sender, &sender);

    // A stop at each place: the handlers after it are not called.
    struct Case { Listener* stopper; std::vector<std::string> calls; };
    // With B stopping, C and B are logged and A is not. With A stopping nobody is left to skip,
    // yet Notify must still return true.
    const Case cases[] = {{&c, {"C"}}, {&b, {"C", "B"}}, {&a, {"C", "B", "A"}}};
    for (const auto& k : cases) {
        log.clear();
        k.stopper->stop = true;
        EXPECT_TRUE(n.Notify(2, nullptr, nullptr)) << k.stopper->name;
        EXPECT_EQ(log, k.calls) << k.stopper->name;
        // Cleared again so that the next case has exactly one stopper.
        k.stopper->stop = false;
    }
}

TEST(Notifier, TheInlineHandlerCanStopToo) {
    std::vector<std::string> log;
    Listener a{"A", &log};
    a.stop = true;
    clsNotifier n;
    n.AddHandler(&a, Record);
    // With one handler there is no list to walk, so this checks that the stop flag is also
    // honoured on the inline path.
    EXPECT_TRUE(n.Notify(7, nullptr, &n));
    EXPECT_EQ(a.sender, &n);
    n.RemoveHandler(&a);
    EXPECT_EQ(n.GetHandlerCount(), 0);
    EXPECT_FALSE(n.Notify(7, nullptr, nullptr));
    // The second Notify found no handler, so the log still holds the single entry of the first.
    EXPECT_EQ(log.size(), 1u);
}

TEST(Notifier, ALastHandlerGoesBackInlineAndItsListBackToThePool) {
    std::vector<std::string> log;
    Listener a{"A", &log}, b{"B", &log};
    clsNotifier n;
    n.AddHandler(&a, Record);
    n.AddHandler(&b, Record);
    // Taken after the second AddHandler, because that call is the one that needs a list and may
    // draw it from the pool.
    const std::int32_t spare = PoolCount();
    n.RemoveHandler(&b);
    // The list stays until the next delivery.
    ASSERT_NE(n.GetHandlerList(), nullptr);
    // The count falls at once, although the list object is still attached.
    EXPECT_EQ(n.GetHandlerCount(), 1);
    // This delivery still calls A through the list; afterwards it moves A into the inline slot and
    // gives the list back.
    n.Notify(1, nullptr, nullptr);
    EXPECT_EQ(log, std::vector<std::string>{"A"});
    EXPECT_EQ(n.GetHandlerList(), nullptr);
    EXPECT_EQ(n.GetInlineContext(), &a);
    // The returned list adds one spare, for example 0 becomes 1, unless the pool is already at
    // MAX_SPARE, where the count stays put.
    EXPECT_EQ(PoolCount(), std::min(spare + 1, clsHandlerListPool::MAX_SPARE));

    // A list emptied entirely goes back too, leaving nothing.
    n.AddHandler(&b, Record);
    n.RemoveHandler(&a);
    n.RemoveHandler(&b);
    // The removals left an empty list attached. Notify finds nobody to call, returns false and
    // still gives the list back.
    EXPECT_FALSE(n.Notify(1, nullptr, nullptr));
    EXPECT_EQ(n.GetHandlerList(), nullptr);
    EXPECT_EQ(n.GetHandlerCount(), 0);
}

TEST(Notifier, SuspendedDeliversNothingUntilEveryResume) {
    std::vector<std::string> log;
    Listener a{"A", &log};
    clsNotifier n;
    n.AddHandler(&a, Record);
    // Suspend and Resume both return the nesting count from before the call: 0 and 1 on the way
    // up, 2 and 1 on the way down.
    EXPECT_EQ(n.Suspend(), 0);
    EXPECT_EQ(n.Suspend(), 1);
    EXPECT_FALSE(n.Notify(1, nullptr, nullptr));
    EXPECT_EQ(n.Resume(), 2);
    // One Resume has taken the count from 2 to 1, so delivery is still blocked.
    EXPECT_FALSE(n.Notify(1, nullptr, nullptr));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(n.Resume(), 1);
    n.Notify(1, nullptr, nullptr);
    // The two notifications sent while suspended are dropped, not queued: the log has one entry,
    // not three.
    EXPECT_EQ(log.size(), 1u);
}

TEST(Notifier, RefusesANullContextOrCallbackAndIgnoresUnknownRemovals) {
    std::vector<std::string> log;
    Listener a{"A", &log};
    clsNotifier n;
    n.AddHandler(nullptr, Record);
    n.AddHandler(&a, nullptr);
    EXPECT_EQ(n.GetHandlerCount(), 0);
    n.AddHandler(&a, Record);
    n.RemoveHandler(nullptr);
    // A valid pointer that was never registered: removal matches on the context, finds nothing and
    // leaves A in place.
    n.RemoveHandler(&log);
    EXPECT_EQ(n.GetHandlerCount(), 1);
    n.Notify(1, nullptr, nullptr);
    EXPECT_EQ(log.size(), 1u);
}

namespace {

// A listener that runs an action on the notifier when it is called.
struct Actor {
    std::string name;
    std::vector<std::string>* log;
    clsNotifier* notifier;
    // Left empty, the actor just logs its name when called.
    std::function<void(Actor&)> action;
    // Is 1 while the actor's own call runs and 2 when a nested delivery calls it again, which lets
    // an action recognise re-entry.
    int depth = 0;
};

// Logs before running the action, so the log shows the order in which calls began, even when the
// action starts another delivery.
void Act(std::int32_t, void*, void*, void* context, bool*) {
    auto* actor = static_cast<Actor*>(context);
    actor->log->push_back(actor->name);
    ++actor->depth;
    // A copy: the action may replace itself.
    if (auto action = actor->action) action(*actor);
    --actor->depth;
}

}  // namespace

TEST(Notifier, HandlersAddedDuringADeliveryWaitForTheNextOne) {
    std::vector<std::string> log;
    clsNotifier n;
    Actor late{"late", &log, &n, nullptr};
    // The only handler adds another while inline: the pair moves into a list mid-call.
    Actor first{"first", &log, &n, [&](Actor& self) {
                    // Makes this a one-time action; otherwise the next delivery would register the
                    // same handler a second time.
                    self.action = nullptr;
                    n.AddHandler(&late, Act);
                }};
    n.AddHandler(&first, Act);
    n.Notify(1, nullptr, nullptr);
    EXPECT_EQ(log, std::vector<std::string>{"first"});
    // The pair that was being called inline has been moved into a list together with the new one.
    ASSERT_NE(n.GetHandlerList(), nullptr);
    log.clear();
    n.Notify(1, nullptr, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"late", "first"}));

    // In a list, a handler in the middle adds one: nobody is called twice or skipped.
    Actor later{"later", &log, &n, nullptr};
    Actor middle{"middle", &log, &n, [&](Actor& self) {
                     self.action = nullptr;
                     n.AddHandler(&later, Act);
                 }};
    Actor top{"top", &log, &n, nullptr};
    // Leaves "first" alone in the list; the two additions below then give the order top, middle,
    // first.
    n.RemoveHandler(&late);
    n.AddHandler(&middle, Act);
    n.AddHandler(&top, Act);
    log.clear();
    n.Notify(1, nullptr, nullptr);
    // Adding "later" at the front shifts everyone by one: middle moves from position 1 to 2. A
    // walk that simply went on to position 2 would call middle twice, so it has to continue at 3,
    // where "first" now is.
    EXPECT_EQ(log, (std::vector<std::string>{"top", "middle", "first"}));
    log.clear();
    n.Notify(1, nullptr, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"later", "top", "middle", "first"}));
}

TEST(Notifier, HandlersRemovedDuringADeliveryAreNotCalledAfterwards) {
    std::vector<std::string> log;
    clsNotifier n;
    Actor a{"A", &log, &n, nullptr}, b{"B", &log, &n, nullptr}, c{"C", &log, &n, nullptr},
        d{"D", &log, &n, nullptr};
    n.AddHandler(&a, Act);
    n.AddHandler(&b, Act);
    n.AddHandler(&c, Act);
    n.AddHandler(&d, Act);
    // Order D C B A. C removes itself and A (still to come); D (already called) stays.
    c.action = [&](Actor& self) {
        self.action = nullptr;
        n.RemoveHandler(&c);
        n.RemoveHandler(&a);
    };
    // C sits at position 1. Once it removes itself, B slides into that position, so stepping on to
    // 2 would skip B. A is removed before its turn and must not be called.
    n.Notify(1, nullptr, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"D", "C", "B"}));
    // B removes D, which was called before it, and the last one (itself): the walk ends cleanly.
    b.action = [&](Actor&) {
        n.RemoveHandler(&d);
        n.RemoveHandler(&b);
    };
    log.clear();
    n.Notify(1, nullptr, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"D", "B"}));
    EXPECT_EQ(n.GetHandlerCount(), 0);
    // Removals made inside a delivery are tidied up when that same delivery ends; no further
    // Notify is needed to release the emptied list.
    EXPECT_EQ(n.GetHandlerList(), nullptr);
    // The inline handler removes itself.
    a.action = [&](Actor&) { n.RemoveHandler(&a); };
    // C removed A earlier, so this registers it anew as the single, inline handler.
    n.AddHandler(&a, Act);
    log.clear();
    EXPECT_FALSE(n.Notify(1, nullptr, nullptr));
    EXPECT_EQ(log, std::vector<std::string>{"A"});
    EXPECT_EQ(n.GetHandlerCount(), 0);
}

TEST(Notifier, TheListStaysUntilTheOutermostDeliveryReturns) {
    std::vector<std::string> log;
    clsNotifier n;
    Actor a{"A", &log, &n, nullptr};
    bool listDuringDelivery = false;
    Actor b{"B", &log, &n, [&](Actor& self) {
                // The nested delivery calls B again at depth 2; returning here keeps it from
                // starting deliveries without end.
                if (self.depth > 1) return;
                n.RemoveHandler(&a);
                // The nested delivery leaves one handler; the outer walk still holds the list.
                n.Notify(2, nullptr, nullptr);
                listDuringDelivery = n.GetHandlerList() != nullptr;
                // The nested delivery has already finished, so the one still counted is the outer
                // one.
                EXPECT_EQ(n.GetNestingCount(), 1);
            }};
    n.AddHandler(&a, Act);
    n.AddHandler(&b, Act);
    n.Notify(1, nullptr, nullptr);
    EXPECT_TRUE(listDuringDelivery);
    // One entry comes from the outer call and one from the nested call. A was removed before its
    // turn in either.
    EXPECT_EQ(log, (std::vector<std::string>{"B", "B"}));
    EXPECT_EQ(n.GetNestingCount(), 0);
    EXPECT_EQ(n.GetHandlerList(), nullptr);
    // With the outermost delivery over, B, the one handler left, has been moved to the inline
    // slot.
    EXPECT_EQ(n.GetInlineContext(), &b);
}

namespace {

// The world of the random test: the notifier and a model of its handlers.
struct RandomWorld {
    static constexpr int N = 8;
    clsNotifier notifier;
    // The address of each element serves as a handler's context and its value names the handler,
    // so a callback can tell which one it is.
    int ids[N] = {0, 1, 2, 3, 4, 5, 6, 7};
    std::vector<int> model;    // registered handlers, front first
    std::vector<int> pending;  // handlers the outer delivery has still to call, in order
    // Filled inside the callbacks and checked after each delivery, where the round number is
    // known.
    std::vector<std::string> faults;
    // The fixed seed makes each run draw the same sequence, so a failing round can be repeated.
    std::mt19937 random{1234};
    // Is 0 during the outer delivery and 1 during a nested one.
    int depth = 0;
};
// The context pointer is taken up by the handler's number, so the callback reaches its world
// through this pointer. It must be set before the first Notify.
RandomWorld* randomWorld = nullptr;

// Checks that it is this handler's turn, then makes at most one random change. Each change is
// applied to the model and the notifier together, so the two can be compared afterwards.
void RandomHandler(std::int32_t, void*, void*, void* context, bool*) {
    RandomWorld& w = *randomWorld;
    const int id = *static_cast<int*>(context);
    // Only outer calls are matched against pending; a nested delivery starts again from the front
    // and would look out of turn.
    if (w.depth == 0) {
        if (w.pending.empty() || w.pending.front() != id)
            w.faults.push_back("called " + std::to_string(id) + " out of turn");
        else
            w.pending.erase(w.pending.begin());
    }
    // Values 0 and 4 do nothing, so some calls leave the handlers alone. So does a value whose
    // condition below is not met, such as removing a handler that is absent.
    const int action = static_cast<int>(w.random() % 5);
    const int other = static_cast<int>(w.random() % RandomWorld::N);
    auto at = std::find(w.model.begin(), w.model.end(), other);
    if (action == 1 && at != w.model.end()) {
        w.model.erase(at);
        // Drops the handler from the outer delivery's remaining calls. If it has already been
        // called, or is the one running now, it is no longer in pending and nothing changes.
        std::erase(w.pending, other);
        w.notifier.RemoveHandler(&w.ids[other]);
    } else if (action == 2 && at == w.model.end()) {
        // Goes into the model but not into pending. This also covers a handler removed and added
        // again within one delivery: it waits for the next one.
        w.model.insert(w.model.begin(), other);
        w.notifier.AddHandler(&w.ids[other], RandomHandler);
    } else if (action == 3 && w.depth == 0) {
        // The calls of a nested delivery are its own; its changes count for the outer one.
        ++w.depth;
        // The depth test above allows one nested level. Handlers called there can still add and
        // remove, and their removals shorten the outer pending list.
        w.notifier.Notify(2, nullptr, nullptr);
        --w.depth;
    }
}

}  // namespace

// Handlers that add and remove others at random (and start nested deliveries), checked
// against a model: every handler registered when a delivery starts is called once unless it
// was removed before its turn; handlers added during the delivery are not called by it.
TEST(Notifier, RandomChangesDuringDeliveriesMatchTheModel) {
    RandomWorld w;
    randomWorld = &w;
    // Each id goes to the front, matching AddHandler, so the model starts as 2, 1, 0.
    for (int id : {0, 1, 2}) {
        w.model.insert(w.model.begin(), id);
        w.notifier.AddHandler(&w.ids[id], RandomHandler);
    }
    for (int round = 0; round < 400; ++round) {
        // Handlers can remove one another until none is left. One is put back, for instance id 5
        // in round 13, since otherwise the remaining rounds would call nobody.
        if (w.model.empty()) {
            const int id = round % RandomWorld::N;
            w.model.push_back(id);
            w.notifier.AddHandler(&w.ids[id], RandomHandler);
        }
        // A snapshot of who is registered now, in call order; the callbacks consume it while the
        // delivery runs.
        w.pending = w.model;
        w.notifier.Notify(1, nullptr, nullptr);
        EXPECT_TRUE(w.pending.empty()) << "round " << round << ": " << w.pending.size() << " handlers skipped";
        // The streamed message is evaluated only when the check fails, so front() is not called on
        // an empty vector.
        EXPECT_TRUE(w.faults.empty()) << "round " << round << ": " << w.faults.front();
        w.faults.clear();
        EXPECT_EQ(w.notifier.GetHandlerCount(), static_cast<std::int32_t>(w.model.size()));
        // The notifier's order is the model's. (A list left with one handler by an inline
        // delivery is compacted by the next delivery through it.)
        if (const clsHandlerList* list = w.notifier.GetHandlerList()) {
            for (std::int32_t i = 0; i < list->GetCount(); ++i) {
                clsHandlerPair pair{};
                list->GetPair(i, &pair);
                EXPECT_EQ(pair.context, &w.ids[w.model[static_cast<std::size_t>(i)]]);
            }
        } else if (w.model.size() == 1) {
            // Without a list the single handler must be in the inline slot. With an empty model
            // the count check above is enough.
            EXPECT_EQ(w.notifier.GetInlineContext(), &w.ids[w.model[0]]);
        }
    }
    // The world is a local object, so the global pointer is cleared before it goes out of scope.
    randomWorld = nullptr;
}

TEST(HandlerListPool, KeepsAtMostAHundredEmptiedSpareLists) {
    std::vector<std::string> log;
    Listener a{"A", &log}, b{"B", &log};
    {
        // The inner scope destroys the notifiers together, before the pool is counted.
        std::vector<std::unique_ptr<clsNotifier>> many;
        for (int i = 0; i < 150; ++i) {
            many.push_back(std::make_unique<clsNotifier>());
            many.back()->AddHandler(&a, Record);
            // A second handler forces each notifier to hold a list of its own, so 150 lists are in
            // use at once and more come back than the pool may keep.
            many.back()->AddHandler(&b, Record);
        }
    }
    EXPECT_EQ(PoolCount(), clsHandlerListPool::MAX_SPARE);
    // A spare list comes back empty.
    clsHandlerList* list = AcquireHandlerList();
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(PoolCount(), clsHandlerListPool::MAX_SPARE - 1);
    // Whoever acquires a list has to release it; this brings the pool back to its limit.
    ReleaseHandlerList(list);
    clsNotifier n;
    n.AddHandler(&a, Record);
    n.AddHandler(&b, Record);
    // One fewer again: the notifier took its list from the pool instead of making a new one.
    EXPECT_EQ(PoolCount(), clsHandlerListPool::MAX_SPARE - 1);
    EXPECT_EQ(n.GetHandlerList()->GetCount(), 2);
}

TEST(HandlerListHolder, MakesItsListOnFirstUseAndRefusesANestedCall) {
    std::vector<std::string> log;
    clsHandlerListHolder holder;
    EXPECT_FALSE(holder.CallAll(1, nullptr, nullptr));
    EXPECT_EQ(holder.GetList(), nullptr);
    // Starts as true so that the final check passes only if the inner CallAll really ran and
    // returned false.
    bool nested = true;
    Listener a{"A", &log};
    a.stop = true;
    struct Reentrant {
        clsHandlerListHolder* holder;
        bool* nested;
    } re{&holder, &nested};
    holder.Add(&a, Record);
    // Added last, so it is called first. In the opposite order A's stop would end the delivery
    // before this handler ran, and nested would stay true.
    holder.Add(&re, [](std::int32_t, void*, void*, void* context, bool*) {
        auto* r = static_cast<Reentrant*>(context);
        EXPECT_TRUE(r->holder->IsBusy());
        *r->nested = r->holder->CallAll(3, nullptr, nullptr);
    });
    EXPECT_TRUE(holder.CallAll(1, nullptr, nullptr));
    EXPECT_FALSE(nested);
    EXPECT_FALSE(holder.IsBusy());
    // A single entry shows that the refused nested call did not reach A; the outer delivery did.
    EXPECT_EQ(log, std::vector<std::string>{"A"});
    holder.Remove(&a);
    EXPECT_FALSE(holder.CallAll(1, nullptr, nullptr));
    // Unlike the notifier, the holder keeps its list when one handler is left.
    EXPECT_EQ(holder.GetList()->GetCount(), 1);
}

// ---- String containers ----

TEST(StringArray, StoresCopiesAndGrowsWithEmptySlots) {
    clsStringArray array;
    char text[] = "road";
    ASSERT_TRUE(array.SetAt(3, text));
    text[0] = 'l';
    // Setting index 3 of an empty array grows it to four slots, 0 to 3.
    EXPECT_EQ(array.GetCount(), 4);
    const char* got = nullptr;
    ASSERT_TRUE(array.GetAt(3, &got));
    EXPECT_STREQ(got, "road");
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(array.GetAt(i, &got));
        // Slots that were never set read as an empty text, not as a null pointer.
        EXPECT_STREQ(got, "") << i;
    }
    EXPECT_FALSE(array.GetAt(4, &got));
    EXPECT_FALSE(array.GetAt(-1, &got));
    EXPECT_FALSE(array.SetAt(-1, "x"));

    // Setting a slot from its own text: the old string is freed only after the copy.
    array.GetAt(3, &got);
    ASSERT_TRUE(array.SetAt(3, got));
    // SetAt replaced the string that got pointed to, so the pointer must be fetched again before
    // it is read.
    array.GetAt(3, &got);
    EXPECT_STREQ(got, "road");

    EXPECT_TRUE(array.Add("rail"));
    // The array is now three empty slots, road, rail. Removing slot 0 moves road from 3 to 2 and
    // rail from 4 to 3.
    EXPECT_TRUE(array.RemoveAt(0));
    EXPECT_FALSE(array.RemoveAt(9));
    array.GetAt(2, &got);
    EXPECT_STREQ(got, "road");
    array.GetAt(3, &got);
    EXPECT_STREQ(got, "rail");

    // Shrinking frees the tail; growing again gives empty slots, never the old strings.
    EXPECT_TRUE(array.SetSize(2));
    EXPECT_TRUE(array.SetSize(5));
    for (int i = 0; i < 5; ++i) {
        array.GetAt(i, &got);
        EXPECT_STREQ(got, "") << i;
    }
    array.SetAt(4, "x");
    EXPECT_TRUE(array.RemoveAll());
    EXPECT_EQ(array.GetCount(), 0);
    array.SetAt(1, "left for the destructor");
}

TEST(StringArray, GetAtBufferHonoursTheMaximum) {
    clsStringArray array;
    array.SetAt(0, "abcd");
    array.SetAt(2, "z");
    // The maximum is a size in bytes including the terminator, so "abcd" needs 5; -1 turns the
    // limit off.
    struct Case { std::int32_t index; std::int32_t maximum; bool ok; const char* text; };
    const Case cases[] = {
        {0, 5, true, "abcd"},   // text and terminator fit exactly
        {0, 4, false, nullptr}, // one byte short
        {0, -1, true, "abcd"},  // no limit
        {1, 1, true, ""},       // an empty slot reads as an empty text
        {2, 2, true, "z"},
        {3, 10, false, nullptr},
        {-1, 10, false, nullptr},
    };
    for (const auto& c : cases) {
        char buffer[16];
        // The filler makes a write visible: after a refused call the first byte must still be '#'.
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(array.GetAtBuffer(c.index, buffer, c.maximum), c.ok) << c.index << " " << c.maximum;
        if (c.ok) {
            EXPECT_STREQ(buffer, c.text);
        } else {
            EXPECT_EQ(buffer[0], '#');
        }
    }
}

// The result codes checked here are 0 for success, 2 for a key already present, -1 for a null
// argument and -3 for a key not found.
TEST(StringMap, AddsLooksUpAndRemovesByByteOrderedKeys) {
    clsStringMap map;
    std::string key = "b";
    EXPECT_EQ(map.Add(key.c_str(), 2), 0);
    key = "x";  // the map keeps its own copy
    EXPECT_EQ(map.Add("a", 1), 0);
    EXPECT_EQ(map.Add("B", 3), 0);
    EXPECT_EQ(map.Add("b", 99), 2);  // present: the old value stays
    EXPECT_EQ(map.Add(nullptr, 5), -1);

    std::intptr_t value = 0;
    EXPECT_EQ(map.Lookup("b", &value), 0);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(map.Lookup("c", &value), -3);
    EXPECT_EQ(map.Lookup(nullptr, &value), -1);
    EXPECT_EQ(map.Lookup("b", nullptr), -1);
    EXPECT_TRUE(map.Contains("B"));
    // The caller's string now reads "x". A map that had kept the pointer instead of a copy would
    // find it.
    EXPECT_FALSE(map.Contains("x"));
    EXPECT_FALSE(map.Contains(nullptr));

    // Keys in byte order: upper case before lower case.
    std::vector<std::string> keys;
    std::vector<std::intptr_t> values;
    clsStringMapIterator it(&map);
    const char* k = nullptr;
    while (it.Next(&k, &value)) {
        keys.emplace_back(k);
        values.push_back(value);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"B", "a", "b"}));
    EXPECT_EQ(values, (std::vector<std::intptr_t>{3, 1, 2}));
    EXPECT_FALSE(it.Next(&k, &value));
    // An iterator over no map behaves like one over an empty map.
    clsStringMapIterator none(nullptr);
    EXPECT_FALSE(none.Next(&k, &value));

    // Reset so that the 1 expected below can come only from Remove, which hands back the value it
    // removed.
    value = 0;
    EXPECT_EQ(map.Remove("a", &value), 0);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(map.Remove("a", &value), -3);
    // The output argument may be left out when the old value is not wanted.
    EXPECT_EQ(map.Remove("B"), 0);
    EXPECT_EQ(map.GetCount(), 1);
    EXPECT_EQ(map.RemoveAll(), 0);
    EXPECT_EQ(map.GetCount(), 0);
    EXPECT_EQ(map.Add("a", 7), 0);  // freed by the destructor
}

TEST(StringSet, KeepsOneCopyOfEachText) {
    clsStringSet set;
    char text[] = "water";
    EXPECT_EQ(set.Add(text), 0);
    text[0] = 'l';
    EXPECT_EQ(set.Add("water"), 2);
    EXPECT_EQ(set.Add(nullptr), -1);
    EXPECT_EQ(set.Add("Kerb"), 0);
    EXPECT_EQ(set.Add("fence"), 0);
    EXPECT_EQ(set.GetCount(), 3);
    char buffer[8];
    const char* order[] = {"Kerb", "fence", "water"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(set.GetAt(i, buffer, sizeof buffer));
        EXPECT_STREQ(buffer, order[i]);
    }
    // "Kerb" needs 5 bytes with its terminator, so a maximum of 4 is refused.
    EXPECT_FALSE(set.GetAt(0, buffer, 4));
    EXPECT_FALSE(set.GetAt(3, buffer, sizeof buffer));
    const char* probe = "fence";
    // Contains takes the address of the text pointer, whereas Add and Remove take the text itself.
    EXPECT_TRUE(set.Contains(&probe));
    EXPECT_TRUE(set.Remove("fence"));
    EXPECT_FALSE(set.Remove("fence"));
    EXPECT_FALSE(set.Remove(nullptr));
    EXPECT_FALSE(set.Contains(&probe));
    EXPECT_EQ(set.RemoveAll(), 0);
    EXPECT_EQ(set.GetCount(), 0);
    set.Add("left for the destructor");
}

// ---- Two-way map ----

namespace {

// Orders pairs by their first word only.
int CompareByFirstWord(const void* a, const void* b, std::intptr_t) {
    // The records arrive as untyped pointers; copying them out avoids relying on their alignment.
    clsBiMapPair x, y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    return x.first < y.first ? -1 : x.first > y.first;
}

// First words that agree in their low byte are the same (a font number with style bits).
int CompareLowByte(const void* a, const void* b, std::intptr_t) {
    BiMapWord x, y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    // Both operands lie between 0 and 255, so the subtraction cannot overflow. For 0x101 and 0x201
    // it is 1 - 1 = 0, meaning equal.
    return static_cast<int>(x & 0xff) - static_cast<int>(y & 0xff);
}

// Copies the pairs out in set order, so one comparison checks both content and order.
std::vector<std::pair<BiMapWord, BiMapWord>> Pairs(const clsBiMap& map) {
    std::vector<std::pair<BiMapWord, BiMapWord>> out;
    for (std::int32_t i = 0; i < map.GetCount(); ++i) {
        clsBiMapPair p{};
        map.GetAt(i, &p);
        out.emplace_back(p.first, p.second);
    }
    return out;
}

// Takes ownership: the set is deleted after reading, so pass a freshly returned one and do not use
// it again.
std::vector<BiMapWord> Words(clsSortedSet* set) {
    std::vector<BiMapWord> out;
    for (std::int32_t i = 0; i < set->GetCount(); ++i) {
        BiMapWord w = 0;
        set->GetAt(i, &w);
        out.push_back(w);
    }
    delete set;
    return out;
}

}  // namespace

TEST(BiMap, ASecondPairWithTheSameFirstWordReplacesTheFirst) {
    // Runs the same steps without a pair compare function and with one; a pair must be found by
    // its first word either way.
    for (ListCompareFunc pairCompare : {static_cast<ListCompareFunc>(nullptr), CompareByFirstWord}) {
        clsBiMap map(pairCompare, nullptr);
        EXPECT_EQ(map.AddPair(5, 6), 0);
        EXPECT_EQ(map.AddPair(5, 7), 0);
        EXPECT_EQ(Pairs(map), (std::vector<std::pair<BiMapWord, BiMapWord>>{{5, 7}}));
        // The arguments are reversed here: the second word 9 comes first, which stores the pair
        // {1, 9}.
        EXPECT_EQ(map.AddSecondFirst(9, 1), 0);
        EXPECT_EQ(map.AddPair(-3, 9), 0);
        BiMapWord word = 0;
        EXPECT_EQ(map.SecondOf(1, &word), 0);
        EXPECT_EQ(word, 9);
        EXPECT_EQ(map.SecondOf(2, &word), -3);
        // Two pairs share the second word 9: the first in set order answers.
        clsBiMapPair found{};
        EXPECT_EQ(map.FindBySecond(9, &found), 0);
        // Without a pair compare function the set orders the records' bytes.
        EXPECT_EQ(found.first, pairCompare ? -3 : 1);
        EXPECT_EQ(map.FirstOf(7, &word), 0);
        EXPECT_EQ(word, 5);
        EXPECT_EQ(map.FirstOf(8, &word), -3);
        EXPECT_TRUE(map.ContainsFirst(-3));
        EXPECT_FALSE(map.ContainsFirst(4));
        EXPECT_TRUE(map.ContainsSecond(7));
        EXPECT_TRUE(map.ContainsPair({5, 7}));
        EXPECT_FALSE(map.ContainsPair({5, 6}));
        // The words come out in numeric order in both runs, even where the pairs themselves are in
        // byte order.
        EXPECT_EQ(Words(map.FirstWords()), (std::vector<BiMapWord>{-3, 1, 5}));
        // The 9 shared by two pairs appears once, because the result is a set.
        EXPECT_EQ(Words(map.SecondWords()), (std::vector<BiMapWord>{7, 9}));

        // The new second word comes first, then the first word to look for: {5, 7} becomes {5,
        // 70}.
        EXPECT_EQ(map.SetSecondOf(70, 5), 0);
        EXPECT_TRUE(map.ContainsPair({5, 70}));
        EXPECT_EQ(map.SetSecondOf(1, 4), -3);
        EXPECT_EQ(map.ReplaceByFirst({8, 80}, 4), -3);
        // The whole pair found under 5 is exchanged, so its first word changes as well.
        EXPECT_EQ(map.ReplaceByFirst({8, 80}, 5), 0);
        EXPECT_FALSE(map.ContainsFirst(5));
        EXPECT_TRUE(map.ContainsPair({8, 80}));
        // No pair has the first word 0; the match on 80 alone removes {8, 80}.
        EXPECT_EQ(map.RemovePair({0, 80}), 0);  // by its second word
        EXPECT_EQ(map.RemoveBySecond(80), -3);
        EXPECT_EQ(map.RemoveByFirst(1), 0);
        EXPECT_EQ(map.RemoveByFirst(1), -3);
        EXPECT_EQ(Pairs(map), (std::vector<std::pair<BiMapWord, BiMapWord>>{{-3, 9}}));
    }
}

TEST(BiMap, CompareFunctionsDecideWhichWordsAreTheSame) {
    clsBiMap map(CompareByFirstWord, CompareLowByte);
    map.AddPair(0x101, 1);
    // 0x201 has the low byte of 0x101: the new pair takes the old one's place.
    map.AddPair(0x201, 2);
    EXPECT_EQ(map.GetCount(), 1);
    // 0x301 was never added, but its low byte is 1 as well, so it counts as the stored 0x201.
    EXPECT_TRUE(map.ContainsFirst(0x301));
    // Second words go through the pair compare function, which reads the first word of the
    // records it is given: here an ordinary comparison of the words.
    EXPECT_TRUE(map.ContainsSecond(2));
    EXPECT_FALSE(map.ContainsSecond(1));

    // The caller owns the clone and deletes it.
    clsBiMap* copy = map.Clone();
    EXPECT_EQ(copy->GetFirstCompareFunc(), CompareLowByte);
    EXPECT_EQ(copy->GetCompareFunc(), CompareByFirstWord);
    // Replacing 0x201 here shows that the clone really uses the copied compare function, and the
    // checks below that the original keeps its own pair.
    copy->AddPair(0x301, 3);
    EXPECT_EQ(Pairs(*copy), (std::vector<std::pair<BiMapWord, BiMapWord>>{{0x301, 3}}));
    EXPECT_EQ(Pairs(map), (std::vector<std::pair<BiMapWord, BiMapWord>>{{0x201, 2}}));
    delete copy;
}

TEST(BiMap, AddsAndRemovesTheListsOfOthersPairByPair) {
    clsBiMap map(CompareByFirstWord, nullptr);
    map.AddPair(1, 10);
    clsList other(sizeof(clsBiMapPair), nullptr);
    const clsBiMapPair more[] = {{1, 11}, {2, 20}, {3, 30}};
    for (const auto& p : more) other.Add(&p);
    EXPECT_EQ(map.AddList(&other), 0);
    EXPECT_EQ(Pairs(map), (std::vector<std::pair<BiMapWord, BiMapWord>>{{1, 11}, {2, 20}, {3, 30}}));
    // Adding the map to itself must neither lose nor duplicate pairs while it is both source and
    // target.
    EXPECT_EQ(map.AddList(&map), 0);
    EXPECT_EQ(map.GetCount(), 3);
    clsList gone(sizeof(clsBiMapPair), nullptr);
    const clsBiMapPair less[] = {{0, 20}, {0, 99}};
    for (const auto& p : less) gone.Add(&p);
    // Matching goes by the second word: {0, 20} removes {2, 20}, while {0, 99} matches nothing and
    // does not make the call fail.
    EXPECT_EQ(map.RemoveList(&gone), 0);
    EXPECT_EQ(Pairs(map), (std::vector<std::pair<BiMapWord, BiMapWord>>{{1, 11}, {3, 30}}));
}

// ---- Bucket table ----

TEST(BucketArray, FillsBucketsInRangeAndWalksThemInOrder) {
    clsBucketArray buckets(3, sizeof(std::int32_t));
    const std::int32_t values[] = {10, 11, 20, 21, 22};
    EXPECT_TRUE(buckets.Add(2, &values[2]));
    EXPECT_TRUE(buckets.Add(0, &values[0]));
    EXPECT_TRUE(buckets.Add(2, &values[3]));
    EXPECT_TRUE(buckets.Add(0, &values[1]));
    // Three buckets have the indexes 0 to 2, so 3 is the first one out of range; a refused value
    // is not counted.
    EXPECT_FALSE(buckets.Add(3, &values[4]));
    EXPECT_FALSE(buckets.Add(-1, &values[4]));
    EXPECT_EQ(buckets.GetTotalCount(), 4);
    EXPECT_EQ(buckets.GetBucket(1), nullptr);  // never used, never made

    std::vector<std::int32_t> seen;
    clsBucketArrayCursor cursor(&buckets);
    std::int32_t v = 0;
    while (cursor.Next(&v) == 0) seen.push_back(v);
    // The values were added alternately to buckets 2 and 0. The walk goes by bucket, and within a
    // bucket in the order of adding.
    EXPECT_EQ(seen, (std::vector<std::int32_t>{10, 11, 20, 21}));
    EXPECT_EQ(cursor.Next(&v), -4);

    buckets.EmptyAll();
    EXPECT_EQ(buckets.GetTotalCount(), 0);
    ASSERT_NE(buckets.GetBucket(0), nullptr);  // kept for reuse
    cursor.Reset();
    EXPECT_EQ(cursor.Next(&v), -4);
    buckets.Add(1, &values[4]);
    cursor.Reset();
    // Bucket 0 exists but is empty, so the cursor must pass over it to reach the 22 in bucket 1.
    EXPECT_EQ(cursor.Next(&v), 0);
    EXPECT_EQ(v, 22);
    clsBucketArrayCursor none(nullptr);
    EXPECT_EQ(none.Next(&v), -4);
}

// ---- Set with use counts ----

namespace {

struct Key {
    std::int32_t area;
    std::int32_t id;
};

// Orders by id, then area: a compare function that sees only the key part of a record.
int CompareKeys(const void* a, const void* b, std::intptr_t) {
    Key x, y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    // The id decides first: area 3 with id 5 comes before area 1 with id 9.
    if (x.id != y.id) return x.id < y.id ? -1 : 1;
    return x.area < y.area ? -1 : x.area > y.area;
}

}  // namespace

TEST(CountedSet, CountsUsesAndDropsAnElementAtZero) {
    for (ListCompareFunc compare : {static_cast<ListCompareFunc>(nullptr), CompareKeys}) {
        clsCountedSet set(sizeof(Key), compare);
        const Key k1{1, 5}, k2{2, 3};
        EXPECT_EQ(set.Add(&k1), 0);
        // Adding an equal element raises its use count instead of storing it twice, so GetCount
        // stays at two elements while TotalCount reaches 3.
        EXPECT_EQ(set.Add(&k1), 0);
        EXPECT_EQ(set.Add(&k2), 0);
        EXPECT_EQ(set.GetCount(), 2);
        EXPECT_EQ(set.CountOf(&k1), 2);
        EXPECT_EQ(set.CountMatches(&k1), 2);
        EXPECT_EQ(set.TotalCount(), 3);
        EXPECT_TRUE(set.Contains(&k2));

        EXPECT_EQ(set.Remove(&k1), 0);
        EXPECT_EQ(set.CountOf(&k1), 1);
        EXPECT_EQ(set.Remove(&k1), 0);
        EXPECT_EQ(set.CountOf(&k1), 0);
        EXPECT_FALSE(set.Contains(&k1));
        // Removing an element that is absent gives -1 here, where the maps above give -3.
        EXPECT_EQ(set.Remove(&k1), -1);

        Key out{};
        EXPECT_EQ(set.GetAt(0, &out), 0);
        // With k1 gone at count zero, k2 is the one element left, so index 1 is already out of
        // range.
        EXPECT_EQ(out.id, 3);
        EXPECT_EQ(set.GetAt(1, &out), -1);
        EXPECT_EQ(set.GetAt(-1, &out), -1);
    }
}

TEST(CountedSet, KeepsKeyOrderWhateverTheCounts) {
    clsCountedSet set(sizeof(Key), CompareKeys);
    const Key keys[] = {{1, 9}, {1, 2}, {3, 5}, {1, 2}, {0, 5}};
    for (const auto& k : keys) set.Add(&k);
    std::vector<std::int32_t> ids;
    for (std::int32_t i = 0; i < set.GetCount(); ++i) {
        Key k{};
        set.GetAt(i, &k);
        // Packs both fields into one number; with areas below 10, {3, 5} becomes 53 and no two
        // keys share a value.
        ids.push_back(k.id * 10 + k.area);
    }
    EXPECT_EQ(ids, (std::vector<std::int32_t>{21, 50, 53, 91}));
    // {1, 2} was added twice: four elements, five uses.
    EXPECT_EQ(set.TotalCount(), 5);
}

// ---- Queue ----

TEST(Queue, FirstInFirstOut) {
    clsQueue queue(sizeof(std::int32_t));
    std::int32_t v = 0;
    EXPECT_EQ(queue.TakeFirst(&v), -3);
    clsQueueCursor cursor(&queue);
    // Finding the queue empty does not finish the cursor for good; the same cursor delivers the
    // elements added later.
    EXPECT_EQ(cursor.Next(&v), -4);
    EXPECT_EQ(queue.Reserve(10), 0);
    for (std::int32_t i = 1; i <= 3; ++i) EXPECT_EQ(queue.Add(&i), 0);
    EXPECT_EQ(queue.GetElementSize(), 4);
    EXPECT_EQ(queue.TakeFirst(&v), 0);
    EXPECT_EQ(v, 1);
    const std::int32_t four = 4;
    queue.Add(&four);
    std::vector<std::int32_t> seen;
    while (cursor.Next(&v) == 0) seen.push_back(v);
    EXPECT_EQ(seen, (std::vector<std::int32_t>{2, 3, 4}));
    // Walking with the cursor takes the elements out, so the queue is empty afterwards, unlike the
    // bucket table after its walk.
    EXPECT_EQ(queue.GetCount(), 0);
    clsQueueCursor none(nullptr);
    EXPECT_EQ(none.Next(&v), -4);
}
