// SPDX-License-Identifier: MIT
// clear_helper.h --- the helper process that clears a copied password later
#pragma once

namespace quorvel {

// On Windows a copy with a clear time (QUORVEL_CLIP_TIME) starts this same program once more,
// detached, as the helper that waits and then empties the clipboard if it still holds that
// copy. Call first in main with the process's arguments: when they are the helper's, does its
// work and returns true (the process then ends with status 0, printing nothing); otherwise
// returns false at once, touching nothing. Always false where no helper is started this way.
bool RunClearHelper(int argc, char **argv);

} // namespace quorvel
