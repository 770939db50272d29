#include "GuestWriting.h"

// Guest 2: 没用的老伯

static constexpr const char* PROFILE[4] = {
    "没用的老伯",
    "【待写】\n【待写】\n【待写】\n【待写】\n【待写】",
    "唷！",
    "老爹　我吃饱了！",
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
    // 4: feel 01, rank 0
    {"待写…", "待写", "【待写】\n【待写】"},
    // 5: feel 01, rank 0
    {"待写…", "待写", "【待写】\n【待写】"},
    // 6: feel 01, rank 0
    {"待写…", "待写", "【待写】\n【待写】"},
    // 7: feel 01, rank 0
    {"待写…", "待写", "【待写】\n【待写】"},
    // 8: feel 12, rank 0
    {"待写…", "待写", "【待写】\n【待写】"},
    // 9: feel 12, rank 1
    {"待写…", "待写", "【待写】\n【待写】"},
    // 10: feel 12, rank 1
    {"待写…", "待写", "【待写】\n【待写】"},
    // 11: feel 12, rank 1
    {"待写…", "待写", "【待写】\n【待写】"},
    // 12: feel 12, rank 1
    {"待写…", "待写", "【待写】\n【待写】"},
    // 13: feel 12, rank 1
    {"待写…", "待写", "【待写】\n【待写】"},
    // 14: feel 12, rank 1
    {"待写…", "待写", "【待写】\n【待写】"},
    // 15: feel 12, rank 1, owner 12
    {"待写…", "待写", "【待写】\n【待写】"},
    // 16: feel 123, rank 1
    {"待写…", "待写", "【待写】\n【待写】"},
    // 17: feel 123, rank 0
    {"待写…", "待写", "【待写】\n【待写】"},
    // 18: feel 123, rank 1
    {"待写…", "待写", "【待写】\n【待写】"},
    // 19: feel 123, rank 1
    {"待写…", "待写", "【待写】\n【待写】"},
    // 20: feel 123, rank 1
    {"待写…", "待写", "【待写】\n【待写】"},
    // 21: feel 23, rank 2
    {"待写…", "待写", "【待写】\n【待写】"},
    // 22: feel 23, rank 2
    {"待写…", "待写", "【待写】\n【待写】"},
    // 23: feel 23, rank 2
    {"待写…", "待写", "【待写】\n【待写】"},
    // 24: feel 23, rank 2
    {"待写…", "待写", "【待写】\n【待写】"},
    // 25: feel 3, rank 2, after 22
    {"待写…", "待写", "【待写】\n【待写】"},
    // 26: feel 3, rank 2, after 25, owner 13, after ending 5
    {"待写…", "待写", "【待写】\n【待写】"},
};

constexpr GuestWriting<27> GUEST02_WRITING = MakeGuestWriting(PROFILE, ROWS);
