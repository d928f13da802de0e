#!/bin/sh
# SPDX-License-Identifier: MIT
# fail_without_reading.sh --- a tool that fails before it reads anything
exit 1
