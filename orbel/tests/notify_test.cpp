#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "orbel/NOTIFY.h"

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

void Record(std::int32_t code, void* parameter, void* sender, void* context, bool* stop) {
    auto* l = static_cast<Listener*>(context);
    l->log->push_back(l->name);
    l->code = code;
    l->parameter = parameter;
    l->sender = sender;
    if (l->stop) *stop = true;
}

std::int32_t PoolCount() { return clsHandlerListPool::Instance().GetCount(); }

}  // namespace

TEST(Notifier, CallsTheLastAddedFirstAndAStopEndsTheDelivery) {
    std::vector<std::string> log;
    Listener a{"A", &log}, b{"B", &log}, c{"C", &log};
    clsNotifier n;
    EXPECT_FALSE(n.Notify(1, nullptr, nullptr));  // nobody to tell
    n.AddHandler(&a, Record);
    EXPECT_EQ(n.GetHandlerList(), nullptr);  // one handler lives inline
    n.AddHandler(&b, Record);
    n.AddHandler(&c, Record);
    ASSERT_NE(n.GetHandlerList(), nullptr);
    EXPECT_EQ(n.GetInlineContext(), nullptr);

    int parameter = 0, sender = 0;
    EXPECT_FALSE(n.Notify(0x50002, &parameter, &sender));
    EXPECT_EQ(log, (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_EQ(a.code, 0x50002);
    EXPECT_EQ(a.parameter, &parameter);
    EXPECT_EQ(a.sender, &sender);

    // A stop at each place: the handlers after it are not called.
    struct Case { Listener* stopper; std::vector<std::string> calls; };
    const Case cases[] = {{&c, {"C"}}, {&b, {"C", "B"}}, {&a, {"C", "B", "A"}}};
    for (const auto& k : cases) {
        log.clear();
        k.stopper->stop = true;
        EXPECT_TRUE(n.Notify(2, nullptr, nullptr)) << k.stopper->name;
        EXPECT_EQ(log, k.calls) << k.stopper->name;
        k.stopper->stop = false;
    }
}

TEST(Notifier, TheInlineHandlerCanStopToo) {
    std::vector<std::string> log;
    Listener a{"A", &log};
    a.stop = true;
    clsNotifier n;
    n.AddHandler(&a, Record);
    EXPECT_TRUE(n.Notify(7, nullptr, &n));
    EXPECT_EQ(a.sender, &n);
    n.RemoveHandler(&a);
    EXPECT_EQ(n.GetHandlerCount(), 0);
    EXPECT_FALSE(n.Notify(7, nullptr, nullptr));
    EXPECT_EQ(log.size(), 1u);
}

TEST(Notifier, ALastHandlerGoesBackInlineAndItsListBackToThePool) {
    std::vector<std::string> log;
    Listener a{"A", &log}, b{"B", &log};
    clsNotifier n;
    n.AddHandler(&a, Record);
    n.AddHandler(&b, Record);
    const std::int32_t spare = PoolCount();
    n.RemoveHandler(&b);
    // The list stays until the next delivery.
    ASSERT_NE(n.GetHandlerList(), nullptr);
    EXPECT_EQ(n.GetHandlerCount(), 1);
    n.Notify(1, nullptr, nullptr);
    EXPECT_EQ(log, std::vector<std::string>{"A"});
    EXPECT_EQ(n.GetHandlerList(), nullptr);
    EXPECT_EQ(n.GetInlineContext(), &a);
    EXPECT_EQ(PoolCount(), std::min(spare + 1, clsHandlerListPool::MAX_SPARE));

    // A list emptied entirely goes back too, leaving nothing.
    n.AddHandler(&b, Record);
    n.RemoveHandler(&a);
    n.RemoveHandler(&b);
    EXPECT_FALSE(n.Notify(1, nullptr, nullptr));
    EXPECT_EQ(n.GetHandlerList(), nullptr);
    EXPECT_EQ(n.GetHandlerCount(), 0);
}

TEST(Notifier, SuspendedDeliversNothingUntilEveryResume) {
    std::vector<std::string> log;
    Listener a{"A", &log};
    clsNotifier n;
    n.AddHandler(&a, Record);
    EXPECT_EQ(n.Suspend(), 0);
    EXPECT_EQ(n.Suspend(), 1);
    EXPECT_FALSE(n.Notify(1, nullptr, nullptr));
    EXPECT_EQ(n.Resume(), 2);
    EXPECT_FALSE(n.Notify(1, nullptr, nullptr));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(n.Resume(), 1);
    n.Notify(1, nullptr, nullptr);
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
    std::function<void(Actor&)> action;
    int depth = 0;
};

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
                    self.action = nullptr;
                    n.AddHandler(&late, Act);
                }};
    n.AddHandler(&first, Act);
    n.Notify(1, nullptr, nullptr);
    EXPECT_EQ(log, std::vector<std::string>{"first"});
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
    n.RemoveHandler(&late);
    n.AddHandler(&middle, Act);
    n.AddHandler(&top, Act);
    log.clear();
    n.Notify(1, nullptr, nullptr);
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
    EXPECT_EQ(n.GetHandlerList(), nullptr);
    // The inline handler removes itself.
    a.action = [&](Actor&) { n.RemoveHandler(&a); };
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
                if (self.depth > 1) return;
                n.RemoveHandler(&a);
                // The nested delivery leaves one handler; the outer walk still holds the list.
                n.Notify(2, nullptr, nullptr);
                listDuringDelivery = n.GetHandlerList() != nullptr;
                EXPECT_EQ(n.GetNestingCount(), 1);
            }};
    n.AddHandler(&a, Act);
    n.AddHandler(&b, Act);
    n.Notify(1, nullptr, nullptr);
    EXPECT_TRUE(listDuringDelivery);
    EXPECT_EQ(log, (std::vector<std::string>{"B", "B"}));
    EXPECT_EQ(n.GetNestingCount(), 0);
    EXPECT_EQ(n.GetHandlerList(), nullptr);
    EXPECT_EQ(n.GetInlineContext(), &b);
}

namespace {

// The world of the random test: the notifier and a model of its handlers.
struct RandomWorld {
    static constexpr int N = 8;
    clsNotifier notifier;
    int ids[N] = {0, 1, 2, 3, 4, 5, 6, 7};
    std::vector<int> model;    // registered handlers, front first
    std::vector<int> pending;  // handlers the outer delivery has still to call, in order
    std::vector<std::string> faults;
    std::mt19937 random{1234};
    int depth = 0;
};
RandomWorld* randomWorld = nullptr;

void RandomHandler(std::int32_t, void*, void*, void* context, bool*) {
    RandomWorld& w = *randomWorld;
    const int id = *static_cast<int*>(context);
    if (w.depth == 0) {
        if (w.pending.empty() || w.pending.front() != id)
            w.faults.push_back("called " + std::to_string(id) + " out of turn");
        else
            w.pending.erase(w.pending.begin());
    }
    const int action = static_cast<int>(w.random() % 5);
    const int other = static_cast<int>(w.random() % RandomWorld::N);
    auto at = std::find(w.model.begin(), w.model.end(), other);
    if (action == 1 && at != w.model.end()) {
        w.model.erase(at);
        std::erase(w.pending, other);
        w.notifier.RemoveHandler(&w.ids[other]);
    } else if (action == 2 && at == w.model.end()) {
        w.model.insert(w.model.begin(), other);
        w.notifier.AddHandler(&w.ids[other], RandomHandler);
    } else if (action == 3 && w.depth == 0) {
        // The calls of a nested delivery are its own; its changes count for the outer one.
        ++w.depth;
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
    for (int id : {0, 1, 2}) {
        w.model.insert(w.model.begin(), id);
        w.notifier.AddHandler(&w.ids[id], RandomHandler);
    }
    for (int round = 0; round < 400; ++round) {
        if (w.model.empty()) {
            const int id = round % RandomWorld::N;
            w.model.push_back(id);
            w.notifier.AddHandler(&w.ids[id], RandomHandler);
        }
        w.pending = w.model;
        w.notifier.Notify(1, nullptr, nullptr);
        EXPECT_TRUE(w.pending.empty()) << "round " << round << ": " << w.pending.size() << " handlers skipped";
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
            EXPECT_EQ(w.notifier.GetInlineContext(), &w.ids[w.model[0]]);
        }
    }
    randomWorld = nullptr;
}

TEST(HandlerListPool, KeepsAtMostAHundredEmptiedSpareLists) {
    std::vector<std::string> log;
    Listener a{"A", &log}, b{"B", &log};
    {
        std::vector<std::unique_ptr<clsNotifier>> many;
        for (int i = 0; i < 150; ++i) {
            many.push_back(std::make_unique<clsNotifier>());
            many.back()->AddHandler(&a, Record);
            many.back()->AddHandler(&b, Record);
        }
    }
    EXPECT_EQ(PoolCount(), clsHandlerListPool::MAX_SPARE);
    // A spare list comes back empty.
    clsHandlerList* list = AcquireHandlerList();
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(PoolCount(), clsHandlerListPool::MAX_SPARE - 1);
    ReleaseHandlerList(list);
    clsNotifier n;
    n.AddHandler(&a, Record);
    n.AddHandler(&b, Record);
    EXPECT_EQ(PoolCount(), clsHandlerListPool::MAX_SPARE - 1);
    EXPECT_EQ(n.GetHandlerList()->GetCount(), 2);
}

TEST(HandlerListHolder, MakesItsListOnFirstUseAndRefusesANestedCall) {
    std::vector<std::string> log;
    clsHandlerListHolder holder;
    EXPECT_FALSE(holder.CallAll(1, nullptr, nullptr));
    EXPECT_EQ(holder.GetList(), nullptr);
    bool nested = true;
    Listener a{"A", &log};
    a.stop = true;
    struct Reentrant {
        clsHandlerListHolder* holder;
        bool* nested;
    } re{&holder, &nested};
    holder.Add(&a, Record);
    holder.Add(&re, [](std::int32_t, void*, void*, void* context, bool*) {
        auto* r = static_cast<Reentrant*>(context);
        EXPECT_TRUE(r->holder->IsBusy());
        *r->nested = r->holder->CallAll(3, nullptr, nullptr);
    });
    EXPECT_TRUE(holder.CallAll(1, nullptr, nullptr));
    EXPECT_FALSE(nested);
    EXPECT_FALSE(holder.IsBusy());
    EXPECT_EQ(log, std::vector<std::string>{"A"});
    holder.Remove(&a);
    EXPECT_FALSE(holder.CallAll(1, nullptr, nullptr));
    EXPECT_EQ(holder.GetList()->GetCount(), 1);
}
