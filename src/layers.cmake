# SPDX-License-Identifier: MIT
# The layer graph: the folders of src/, bottom first, and for each the layers its code may use,
# only ones below it. It is written here alone: quorvel_layer() (src/CMakeLists.txt) links each
# layer's library to these, libquorvel is made of its own code and the layers it uses, and
# tests/layers checks that each layer sees the headers of exactly these layers.
set(QUORVEL_LAYERS common generator config clipboard app library)

set(QUORVEL_USES_common)
set(QUORVEL_USES_generator)
set(QUORVEL_USES_config common)
set(QUORVEL_USES_clipboard)
set(QUORVEL_USES_app config clipboard generator common)
set(QUORVEL_USES_library generator common) # libquorvel
