// The shared reference count and interface answer of the COM-style objects.
#include <gtest/gtest.h>

#include "platform/win32/com_object.h"

namespace {

// kIidThingTwo differs from kIidThing only in its last byte, and kIidOther only in its first
// field. Answering them apart needs the whole IID compared.
const IID kIidThing = {0x1, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}};
const IID kIidThingTwo = {0x1, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 12}};
const IID kIidOther = {0x9, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}};

struct IThing : IUnknown {
    virtual int Value() = 0;
};

// Counts what happens to it in a record that outlives it.
struct Trace {
    int lastReleases = 0;
    bool destroyed = false;
};

// The count starts at `refs`. keepAtZero decides whether LastRelease deletes the object, so
// objects on the stack must pass true.
class Thing : public ZdComObject<IThing> {
  public:
    Thing(Trace* trace, ULONG refs, bool keepAtZero)
        : ZdComObject(refs), trace_(trace), keepAtZero_(keepAtZero) {}
    ~Thing() override { trace_->destroyed = true; }
    HRESULT QueryInterface(REFIID riid, void** object) override {
        // QueryThis answers the listed IIDs, and also IID_IUnknown as the tests below expect.
        return QueryThis(riid, object, {&kIidThing, &kIidThingTwo});
    }
    int Value() override { return 42; }
    using ZdComObject::References;

  private:
    // This runs when a Release brings the count to zero.
    void LastRelease() override {
        ++trace_->lastReleases;
        if (!keepAtZero_) delete this;
    }
    Trace* trace_;
    bool keepAtZero_;
};

// Starting at 1, two AddRefs reach 3. Three Releases bring the count back to 0, and only the last
// one calls LastRelease, once, which deletes the object.
TEST(ComObject, CountsAndDeletesOnTheLastRelease) {
    Trace trace;
    Thing* thing = new Thing(&trace, 1, false);
    EXPECT_EQ(thing->AddRef(), 2u);
    EXPECT_EQ(thing->AddRef(), 3u);
    EXPECT_EQ(thing->Release(), 2u);
    EXPECT_EQ(thing->Release(), 1u);
    EXPECT_FALSE(trace.destroyed);
    EXPECT_EQ(thing->Release(), 0u);
    EXPECT_EQ(trace.lastReleases, 1);
    EXPECT_TRUE(trace.destroyed);
}

// A Release at 0 keeps the count at 0 without calling LastRelease. After AddRef to 1, one Release
// calls LastRelease once, and the next is again ignored.
TEST(ComObject, AnObjectKeptAtZeroIgnoresAReleasePastZeroAndCanBeTakenAgain) {
    Trace trace;
    Thing thing(&trace, 0, true);
    EXPECT_EQ(thing.Release(), 0u);
    EXPECT_EQ(trace.lastReleases, 0);
    EXPECT_EQ(thing.AddRef(), 1u);
    EXPECT_EQ(thing.Release(), 0u);
    EXPECT_EQ(thing.Release(), 0u);
    EXPECT_EQ(trace.lastReleases, 1);
    EXPECT_EQ(thing.References(), 0u);
    EXPECT_FALSE(trace.destroyed);
}

TEST(ComObject, QueryAnswersIUnknownAndTheOfferedInterfacesOnly) {
    struct Case {
        const IID* iid;
        HRESULT result;
    };
    const Case cases[] = {{&IID_IUnknown, S_OK},
                          {&kIidThing, S_OK},
                          {&kIidThingTwo, S_OK},
                          {&kIidOther, E_NOINTERFACE}};
    for (const Case& c : cases) {
        Trace trace;
        Thing thing(&trace, 1, true);
        // `object` starts non-null, so a failed query is seen to write null into it.
        void* object = reinterpret_cast<void*>(1);
        EXPECT_EQ(thing.QueryInterface(*c.iid, &object), c.result);
        if (c.result == S_OK) {
            EXPECT_EQ(object, static_cast<IThing*>(&thing));
            EXPECT_EQ(static_cast<IThing*>(object)->Value(), 42);
            // A successful query adds one reference, taking the count from 1 to 2. A refused query
            // leaves it at 1.
            EXPECT_EQ(thing.References(), 2u);
        } else {
            EXPECT_EQ(object, nullptr);
            EXPECT_EQ(thing.References(), 1u);
        }
    }
    Trace trace;
    Thing thing(&trace, 1, true);
    // A null out pointer gives E_POINTER and leaves the count unchanged.
    EXPECT_EQ(thing.QueryInterface(kIidThing, nullptr), E_POINTER);
    EXPECT_EQ(thing.References(), 1u);
}

} // namespace
