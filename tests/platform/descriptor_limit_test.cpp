/*
 * Checks the arithmetic that decides whether more descriptors may be opened, then the counting and
 * raising of this process's real limit. The real-limit tests change the soft limit of the whole
 * test process, so their fixture saves both limits first and puts them back after each test.
 */
#include "DescriptorLimit.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

namespace {

TEST(DescriptorLimit, RoomKeepsTheReserveFree)
{
    struct Case {
        DescriptorUse use;
        long needed;
        bool room;
    };
    // Each pair brackets the point where the reserve is just kept. A window fits with 20
    // descriptors left and a reader with 18, so a window needs two more than a reader. Needing
    // none still fails at 40 of 40, since the reserve itself must be free.
    const Case cases[] = {
        {{20, 40}, descriptors_per_window, true},   // exactly the reserve left
        {{21, 40}, descriptors_per_window, false},  // one into the reserve
        {{22, 40}, descriptors_per_reader, true},
        {{23, 40}, descriptors_per_reader, false},
        {{40, 40}, 0, false},
        {{14, 1'048'576}, descriptors_per_window, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(has_descriptor_room(c.use, c.needed), c.room) << c.use.open << " of " << c.use.limit;
}

class LimitOfThisProcess : public ::testing::Test {
protected:
    void TearDown() override { ::setrlimit(RLIMIT_NOFILE, &saved); }
    static rlimit limits()
    {
        rlimit now{};
        ::getrlimit(RLIMIT_NOFILE, &now);
        return now;
    }
    void set_soft(rlim_t soft)
    {
        rlimit lowered = saved;
        lowered.rlim_cur = soft;
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    }
    const rlimit saved = limits();
};

TEST_F(LimitOfThisProcess, CountsWhatIsOpenAndHasNoRoomWhenItCannotCount)
{
    const DescriptorUse before = current_descriptor_use();
    EXPECT_EQ(before.limit, static_cast<long>(saved.rlim_cur));
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    EXPECT_EQ(current_descriptor_use().open, before.open + 2);

    // Full up: the count itself needs a descriptor, and none is left.
    set_soft(static_cast<rlim_t>(before.open + 2));
    const DescriptorUse full = current_descriptor_use();
    EXPECT_FALSE(has_descriptor_room(full, 0));
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
}

TEST_F(LimitOfThisProcess, TheSoftLimitIsRaisedToTheHardOne)
{
    ASSERT_GT(saved.rlim_max, 64u) << "a hard limit this low leaves nothing to raise";
    // Lowered first so that there is something to raise even where both limits start out equal.
    set_soft(64);
    raise_descriptor_limit();
    EXPECT_EQ(limits().rlim_cur, saved.rlim_max);
}

}  // namespace
