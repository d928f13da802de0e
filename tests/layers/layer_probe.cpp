// SPDX-License-Identifier: MIT
// layer_probe.cpp --- which headers a layer's code can include, compiled once per layer
//
// SEES_<LAYER> says whether the layer under test may use that layer (tests/layers/CMakeLists.txt).
// A header that is visible although it should not be means an include against the layers
// would build; one that is missing means the layer lost what it may use.
#if __has_include("common/settings.h")
constexpr bool SeesCommon = true;
#else
constexpr bool SeesCommon = false;
#endif
static_assert(SeesCommon == SEES_COMMON, "common");
#if __has_include("generator/password.h")
constexpr bool SeesGenerator = true;
#else
constexpr bool SeesGenerator = false;
#endif
static_assert(SeesGenerator == SEES_GENERATOR, "generator");
#if __has_include("config/config_file.h")
constexpr bool SeesConfig = true;
#else
constexpr bool SeesConfig = false;
#endif
static_assert(SeesConfig == SEES_CONFIG, "config");
#if __has_include("clipboard/clipboard.h")
constexpr bool SeesClipboard = true;
#else
constexpr bool SeesClipboard = false;
#endif
static_assert(SeesClipboard == SEES_CLIPBOARD, "clipboard");
#if __has_include("app/run.h")
constexpr bool SeesApp = true;
#else
constexpr bool SeesApp = false;
#endif
static_assert(SeesApp == SEES_APP, "app");
#if __has_include("quorvel/quorvel.h")
constexpr bool SeesLibrary = true;
#else
constexpr bool SeesLibrary = false;
#endif
static_assert(SeesLibrary == SEES_LIBRARY, "libquorvel's header");

int LayerProbe() {
    return 0;
}
