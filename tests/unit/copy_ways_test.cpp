// SPDX-License-Identifier: MIT
// The ways of copying chosen from WAYLAND_DISPLAY, DISPLAY and the platform, best first.
#include "clipboard/copy_ways.h"

#include "row_name.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using quorvel::CopyWay;

// Checks which ways of copying are chosen for a place and how their tools are described. Each row
// gives the two display names, null for an unset variable, and whether there is a pasteboard;
// ChooseCopyWays fills an array and returns how many entries it wrote, and these are compared in
// order with the row's list. Further tests look up commands with ToolCommandFor and make sure that
// ServeOurselves declines two of the tools.
struct CopyWaysRow {
    const char *name;
    const char *wayland_display;
    const char *x_display;
    bool has_pasteboard;
    std::vector<CopyWay> ways;
};

// Serves only the TEST_P below. The plain TESTs named CopyWays do not use it, and stay a suite of
// their own because the parameterized one is registered as Places/CopyWays.
class CopyWays : public testing::TestWithParam<CopyWaysRow> {};

TEST_P(CopyWays, BestFirst) {
    const CopyWaysRow &row = GetParam();
    CopyWay ways[quorvel::MaxCopyWays];
    const int count = quorvel::ChooseCopyWays(
        quorvel::CopyPlace{row.wayland_display, row.x_display, row.has_pasteboard}, ways);
    // Only the first count entries are compared, as the rest of the array was never given a value
    // here.
    EXPECT_EQ(std::vector<CopyWay>(ways, ways + count), row.ways);
}

const std::vector<CopyWay> WaylandWays = {CopyWay::WaylandServer, CopyWay::WlCopy};
const std::vector<CopyWay> X11Ways = {CopyWay::X11Server, CopyWay::Xclip, CopyWay::Xsel};
const std::vector<CopyWay> BothWays = {CopyWay::WaylandServer, CopyWay::WlCopy, CopyWay::X11Server,
                                       CopyWay::Xclip, CopyWay::Xsel};

// An empty name counts as unset. A pasteboard rules out all the rest: with DISPLAY set to ":0" as
// well, Pbcopy is still the only way.
INSTANTIATE_TEST_SUITE_P(
    Places, CopyWays,
    testing::Values(CopyWaysRow{"NoDisplay", nullptr, nullptr, false, {}},
                    CopyWaysRow{"EmptyDisplays", "", "", false, {}},
                    CopyWaysRow{"Wayland", "wayland-0", nullptr, false, WaylandWays},
                    CopyWaysRow{"X11", nullptr, ":0", false, X11Ways},
                    CopyWaysRow{"WaylandWithXWayland", "wayland-0", ":0", false, BothWays},
                    CopyWaysRow{"EmptyWaylandDisplayIsUnset", "", ":0", false, X11Ways},
                    CopyWaysRow{"EmptyDisplayIsUnset", "wayland-0", "", false, WaylandWays},
                    CopyWaysRow{"MacOs", nullptr, nullptr, true, {CopyWay::Pbcopy}},
                    CopyWaysRow{"MacOsWithXQuartz", nullptr, ":0", true, {CopyWay::Pbcopy}}),
    RowName());

// Only the tools have command lines; each that serves in the foreground says so in its own
// words, and only wl-copy keeps a file.
TEST(CopyWays, ToolCommands) {
    EXPECT_EQ(quorvel::ToolCommandFor(CopyWay::WaylandServer), nullptr);
    EXPECT_EQ(quorvel::ToolCommandFor(CopyWay::X11Server), nullptr);
    const quorvel::ToolCommand *wl_copy = quorvel::ToolCommandFor(CopyWay::WlCopy);
    ASSERT_NE(wl_copy, nullptr);
    EXPECT_STREQ(wl_copy->copy[0], "wl-copy");
    EXPECT_STREQ(wl_copy->serve[1], "--foreground");
    EXPECT_TRUE(wl_copy->keeps_buffer);
    for (const CopyWay way : {CopyWay::Xclip, CopyWay::Xsel, CopyWay::Pbcopy}) {
        const quorvel::ToolCommand *tool = quorvel::ToolCommandFor(way);
        ASSERT_NE(tool, nullptr);
        EXPECT_FALSE(tool->keeps_buffer) << tool->copy[0];
    }
    // The loop above has already ended the test if Pbcopy had no command, so this cannot read
    // through null.
    EXPECT_EQ(quorvel::ToolCommandFor(CopyWay::Pbcopy)->serve, nullptr);
}

// A tool is never taken for one of our servers.
TEST(CopyWays, ToolsAreNotOurServers) {
    const quorvel::EndingSignalGuard signals;
    const quorvel::Deadline deadline = quorvel::DeadlineIn(1000);
    int signal_number = 0;
    EXPECT_FALSE(
        quorvel::ServeOurselves(CopyWay::WlCopy, "1P14MzK%", 0, deadline, signals, &signal_number));
    EXPECT_FALSE(
        quorvel::ServeOurselves(CopyWay::Xclip, "1P14MzK%", 0, deadline, signals, &signal_number));
    EXPECT_EQ(signal_number, 0);
}

} // namespace
