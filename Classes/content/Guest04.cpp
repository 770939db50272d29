#include "GuestWriting.h"

// Guest 4: 新进社员

static constexpr const char* PROFILE[4] = {
    "新进社员",
    "【待写】\n【待写】\n【待写】\n【待写】\n【待写】",
    "…你好～",
    "…这要多少钱呢？",
};

// One row per snippet: teaser, title, text. The comment over each row
// gives its feel levels, rank, the snippet it follows and its owner line.
static constexpr StoryRow ROWS[] = {
    {"", "", ""},
    // 1: feel 1, rank 1
    {"待写…", "待写", "【待写】\n【待写】"},
    // 2: feel 1, rank 1
    {"待写…", "待写", "【待写】\n【待写】"},
    // 3: feel 12, rank 1
    {"待写…", "待写", "【待写】\n【待写】"},
    // 4: feel 2, rank 1
    {"待写…", "待写", "【待写】\n【待写】"},
    // 5: feel 2, rank 1
    {"待写…", "待写", "【待写】\n【待写】"},
    // 6: feel 2, rank 1
    {"待写…", "待写", "【待写】\n【待写】"},
    // 7: feel 2, rank 1
    {"待写…", "待写", "【待写】\n【待写】"},
    // 8: feel 2, rank 1, owner 16
    {"待写…", "待写", "【待写】\n【待写】"},
    // 9: feel 23, rank 1
    {"待写…", "待写", "【待写】\n【待写】"},
    // 10: feel 3, rank 2
    {"待写…", "待写", "【待写】\n【待写】"},
    // 11: feel 3, rank 2
    {"待写…", "待写", "【待写】\n【待写】"},
    // 12: feel 3, rank 2
    {"待写…", "待写", "【待写】\n【待写】"},
    // 13: feel 3, rank 2, after 12
    {"待写…", "待写", "【待写】\n【待写】"},
    // 14: feel 3, rank 2, after 13, owner 17
    {"待写…", "待写", "【待写】\n【待写】"},
    // 15: feel 12, rank 0
    {"待写…", "待写", "【待写】\n【待写】"},
    // 16: feel 12, rank 0
    {"待写…", "待写", "【待写】\n【待写】"},
    // 17: feel 01, rank 0
    {"待写…", "待写", "【待写】\n【待写】"},
    // 18: feel 01, rank 0
    {"待写…", "待写", "【待写】\n【待写】"},
    // 19: feel 0123, rank 0
    {"待写…", "待写", "【待写】\n【待写】"},
};

constexpr GuestWriting<20> GUEST04_WRITING = MakeGuestWriting(PROFILE, ROWS);
