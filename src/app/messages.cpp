// SPDX-License-Identifier: MIT
// messages.cpp --- the texts of the option list and the settings listing
#include "app/messages.h"

namespace quorvel {

// Two constant tables whose strings fill the fields of Messages by position, so both keep the same
// order; PrintUsage picks one by FlagJapanese.
const Messages EnglishMessages = {
    {
        "-e\t\teasy-mode",
        "-l\t\tlayout-mode",
        "-m\t\tdisplay use-string",
        "-p <str>\tpass-phrase",
        "-s <n>\t\tstring-length",
        "-u <str>\tuse-string",
        "-v\t\tverbose",
    },
    "\n- PassLength= [%d] -\n",
    "- PassPhrase= [%s] -\n",
    "- UseString -\n",
};

// PrintUsage passes the length and phrase texts as formats, so each keeps its single %d or %s.
const Messages JapaneseMessages = {
    {
        "-e\t\t単純モード(オートのみ)",
        "-l\t\tキーボード共通レイアウトモード",
        "-m\t\t指定文字の確認表示",
        "-p <str>\tパスフレーズ指定",
        "-s <n>\t\t文字長指定",
        "-u <str>\t出現文字指定",
        "-v\t\t詳細表示",
    },
    "\n- パスワード文字長= [%d] -\n",
    "- パスフレーズ= [%s] -\n",
    "- 使われる文字の一覧 -\n",
};

} // namespace quorvel
