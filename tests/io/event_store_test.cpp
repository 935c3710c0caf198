// The analytics event queue on disk.

#include <gtest/gtest.h>

#include "engine/platform/event_store.h"
#include "io/temp_dir.h"

using rf::EventStore;
using rf::test::TempDir;

TEST(EventStore, AppendsReadsAndDrainsInOrder) {
  TempDir dir;
  {
    auto s = EventStore::openIn(dir.path());
    EXPECT_EQ(s->file(), dir / "analytics.sqlite");
    const auto a = s->append("analytics", "level_start", R"({ "level": 3 })", 100.5);
    const auto b = s->append("attribution", "install", "{}", 101.0);
    const auto c = s->append("analytics", "level_won", R"({"level":3,"time":2.5})");
    EXPECT_GT(a, 0);
    EXPECT_GT(b, a);
    EXPECT_GT(c, b);
    // quotes in values go through bound parameters untouched
    EXPECT_GT(s->append("x'); DROP TABLE events;--", "n\"ame", R"({"s":"it's"})"), c);
  }
  auto s = EventStore::openIn(dir.path());  // still there after a reopen
  EXPECT_EQ(s->count(), 4);
  EXPECT_EQ(s->count("analytics"), 2);

  auto events = s->pending("analytics");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].name, "level_start");
  EXPECT_EQ(events[0].params, R"({"level":3})");  // stored minified
  EXPECT_DOUBLE_EQ(events[0].at, 100.5);
  EXPECT_GT(events[1].at, 1.6e9);  // defaulted to the wall clock
  EXPECT_EQ(s->pending({}, 1).size(), 1u);
  EXPECT_EQ(s->pending("x'); DROP TABLE events;--").at(0).params, R"({"s":"it's"})");

  EXPECT_TRUE(s->removeThrough(events[0].id, "analytics"));
  EXPECT_EQ(s->count("analytics"), 1);
  EXPECT_EQ(s->count("attribution"), 1);
  EXPECT_TRUE(s->removeThrough(events[1].id));
  EXPECT_EQ(s->count(), 1);  // only the later, other-service one is left
}

TEST(EventStore, RefusesMalformedParams) {
  TempDir dir;
  EventStore s(dir / "analytics.sqlite");
  EXPECT_EQ(s.append("analytics", "bad", "{level: 3"), 0);
  EXPECT_EQ(s.append("analytics", "bad", ""), 0);
  EXPECT_EQ(s.count(), 0);
}
