#!/bin/sh
# SPDX-License-Identifier: MIT
# kill_itself.sh --- a tool killed by a signal
kill -9 $$
