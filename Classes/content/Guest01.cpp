#include "GuestWriting.h"

// Guest 1: 青年

static constexpr const char* PROFILE[4] = {
    "青年",
    "【待写】\n【待写】\n【待写】\n【待写】",
    "还有空位吗？",
    "麻烦帮我结账",
};

// One row per snippet: teaser, title, text. The comment over each row
// gives its feel levels, rank, the snippet it follows and its owner line.
static constexpr StoryRow ROWS[] = {
    {"", "", ""},
    // 1: feel 0, rank 0
    {"待写…", "待写", "【待写】\n【待写】"},
    // 2: feel 0, rank 0
    {"待写…", "待写", "【待写】\n【待写】"},
    // 3: feel 0, rank 0
    {"待写…", "待写", "【待写】\n【待写】"},
    // 4: feel 0, rank 0
    {"待写…", "待写", "【待写】\n【待写】"},
    // 5: feel 01, rank 0
    {"待写…", "待写", "【待写】\n【待写】"},
    // 6: feel 01, rank 0
    {"待写…", "待写", "【待写】\n【待写】"},
    // 7: feel 1, rank 0
    {"待写…", "待写", "【待写】\n【待写】"},
    // 8: feel 1, rank 0
    {"待写…", "待写", "【待写】\n【待写】"},
    // 9: feel 1, rank 0
    {"待写…", "待写", "【待写】\n【待写】"},
    // 10: feel 1, rank 0, owner 10
    {"待写…", "待写", "【待写】\n【待写】"},
    // 11: feel 2, rank 0
    {"待写…", "待写", "【待写】\n【待写】"},
    // 12: feel 2, rank 1
    {"待写…", "待写", "【待写】\n【待写】"},
    // 13: feel 2, rank 0
    {"待写…", "待写", "【待写】\n【待写】"},
    // 14: feel 2, rank 1, after 9
    {"待写…", "待写", "【待写】\n【待写】"},
    // 15: feel 2, rank 1, after 9
    {"待写…", "待写", "【待写】\n【待写】"},
    // 16: feel 2, rank 1, after 8
    {"待写…", "待写", "【待写】\n【待写】"},
    // 17: feel 2, rank 2
    {"待写…", "待写", "【待写】\n【待写】"},
    // 18: feel 2, rank 1
    {"待写…", "待写", "【待写】\n【待写】"},
    // 19: feel 2, rank 2, after 10
    {"待写…", "待写", "【待写】\n【待写】"},
    // 20: feel 2, rank 1, after 19
    {"待写…", "待写", "【待写】\n【待写】"},
    // 21: feel 2, rank 2, after 10
    {"待写…", "待写", "【待写】\n【待写】"},
    // 22: feel 2, rank 1
    {"待写…", "待写", "【待写】\n【待写】"},
    // 23: feel 2, rank 1
    {"待写…", "待写", "【待写】\n【待写】"},
    // 24: feel 3, rank 1
    {"待写…", "待写", "【待写】\n【待写】"},
    // 25: feel 3, rank 2, after 20
    {"待写…", "待写", "【待写】\n【待写】"},
    // 26: feel 3, rank 2, after 21
    {"待写…", "待写", "【待写】\n【待写】"},
    // 27: feel 3, rank 1
    {"待写…", "待写", "【待写】\n【待写】"},
    // 28: feel 3, rank 2, after 27, owner 11
    {"待写…", "待写", "【待写】\n【待写】"},
};

constexpr GuestWriting<29> GUEST01_WRITING = MakeGuestWriting(PROFILE, ROWS);
