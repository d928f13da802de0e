// SPDX-License-Identifier: MIT
// The ways of copying chosen from WAYLAND_DISPLAY, DISPLAY and the platform, best first.
#include "clipboard/ways_posix.h"

#include "row_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct WaysRow {
    const char *name;
    const char *wayland_display;
    const char *x_display;
    bool has_pasteboard;
    bool our_servers;
    std::vector<std::string> ways;
};

class Ways : public testing::TestWithParam<WaysRow> {};

TEST_P(Ways, BestFirst) {
    const WaysRow &row = GetParam();
    const quorvel::CopyWay *ways[quorvel::MaxCopyWays];
    const int count = quorvel::ChooseCopyWays(
        quorvel::CopyPlace{row.wayland_display, row.x_display, row.has_pasteboard, row.our_servers},
        ways);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        names.push_back(ways[i]->name);
    }
    EXPECT_EQ(names, row.ways);
}

const std::vector<std::string> WaylandWays = {"our Wayland server", "wl-copy"};
const std::vector<std::string> X11Ways = {"our X11 server", "xclip", "xsel"};
// GNOME and weston have no data-control: our X11 server serves them through Xwayland, before
// wl-copy, which would leave a file and no secret hint.
const std::vector<std::string> BothWays = {"our Wayland server", "our X11 server", "wl-copy",
                                           "xclip", "xsel"};

INSTANTIATE_TEST_SUITE_P(
    Places, Ways,
    testing::Values(
        WaysRow{"NoDisplay", nullptr, nullptr, false, true, {}},
        WaysRow{"EmptyDisplays", "", "", false, true, {}},
        WaysRow{"Wayland", "wayland-0", nullptr, false, true, WaylandWays},
        WaysRow{"X11", nullptr, ":0", false, true, X11Ways},
        WaysRow{"WaylandWithXwayland", "wayland-0", ":0", false, true, BothWays},
        WaysRow{"EmptyWaylandDisplayIsUnset", "", ":0", false, true, X11Ways},
        WaysRow{"EmptyDisplayIsUnset", "wayland-0", "", false, true, WaylandWays},
        WaysRow{"ToolsAlone", "wayland-0", ":0", false, false, {"wl-copy", "xclip", "xsel"}},
        WaysRow{"MacOs", nullptr, nullptr, true, true, {"pbcopy"}},
        WaysRow{"MacOsWithXQuartz", nullptr, ":0", true, true, {"pbcopy"}}),
    RowName());

// Each tool has its copy command; those that can serve in the foreground say so in their own
// words; only wl-copy keeps a file, and only its compositors keep a copy to clear.
TEST(Ways, ToolRows) {
    const quorvel::CopyWay *ways[quorvel::MaxCopyWays];
    const int count =
        quorvel::ChooseCopyWays(quorvel::CopyPlace{"wayland-0", ":0", false, true}, ways);
    for (int i = 0; i < count; ++i) {
        const quorvel::CopyWay &way = *ways[i];
        const bool tool = way.server == quorvel::OurServer::None;
        EXPECT_EQ(way.copy != nullptr, tool) << way.name;
        EXPECT_EQ(way.foreground != nullptr, tool) << way.name;
        if (tool) {
            EXPECT_STREQ(way.copy[0], way.name);
            EXPECT_STREQ(way.foreground[0], way.name);
        }
        const bool wl_copy = std::string(way.name) == "wl-copy";
        EXPECT_EQ(way.keeps_file, wl_copy) << way.name;
        EXPECT_EQ(way.paste != nullptr && way.clear != nullptr, wl_copy) << way.name;
    }
}

} // namespace
