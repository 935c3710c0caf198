/*
 * Checks the desktop forms of two platform services: progression events must survive in a database
 * on disk, and haptics must cope without a controller. Both tests look at results from outside, by
 * reopening the store or by swapping in a recording object.
 */
#include <gtest/gtest.h>

#include "engine/platform/event_store.h"
#include "engine/platform/haptics.h"
#include "engine/platform/progression_analytics.h"
#include "io/temp_dir.h"

namespace {

TEST(ProgressionAnalyticsTest, DesktopFormQueuesEventsInTheAnalyticsDatabase) {
  rf::test::TempDir dir;
  {
    // The inner scope destroys the writer before the store is opened again, so the events are read
    // from disk and not from memory.
    rf::DesktopProgressionAnalytics analytics(dir.path());
    analytics.progressionEvent(rf::ProgressionStatus::Start, "Start_Level_1");
    analytics.progressionEvent(rf::ProgressionStatus::Complete, "Complete_Level_1");
    analytics.progressionEvent(rf::ProgressionStatus::Fail, "odd \"name\"");
  }
  rf::EventStore store(dir / rf::EventStore::kFileName);
  auto events = store.pending(rf::DesktopProgressionAnalytics::kService);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].name, "Start_Level_1");
  EXPECT_EQ(events[0].params, R"({"status":"Start"})");
  EXPECT_EQ(events[1].name, "Complete_Level_1");
  EXPECT_EQ(events[1].params, R"({"status":"Complete"})");
  EXPECT_EQ(events[2].name, "odd \"name\"") << "a quote in a name must not cost the event";
}

TEST(HapticsTest, DesktopFormWithoutADeviceOnlyLogs) {
  rf::DesktopHaptics haptics;
  haptics.vibrate();
  haptics.vibrate();
  EXPECT_EQ(haptics.rumbled(), 0) << "no controller in the test environment";

  rf::RecordingHaptics fake;
  rf::Haptics::setCurrent(&fake);
  rf::Haptics::current().vibrate();
  // Setting null brings back a default object, so the local recorder is no longer reachable when
  // it goes out of scope.
  rf::Haptics::setCurrent(nullptr);
  EXPECT_EQ(fake.vibrations, 1);
  EXPECT_NE(&rf::Haptics::current(), &fake);
}

}  // namespace
