#include "GuestWriting.h"

// Text and data tables, laid out by hand.
// clang-format off

// Guest 3: 课长

static constexpr const char* PROFILE[4] = {
    "课长",
    "五十二岁。\n中型公司的课长，\n在下属面前总是板着脸。\n家有太太和读高中的女儿，\n最近女儿不太跟他说话。",
    "还有再卖吗？",
    "今晚就到这里吧…",
};

// One row per snippet: teaser, title, text. The comment over each row
// gives its feel levels, rank, the snippet it follows and its owner line.
static constexpr StoryRow ROWS[] = {
    {"", "", ""},
    // 1: feel 1, rank 1
    {"部门里…", "新人",
     "部门里来了个新人，\n说话声音跟蚊子一样。\n打招呼时我得把耳朵\n凑过去才听得见。"},
    // 2: feel 1, rank 1
    {"女儿…", "女儿",
     "女儿上高中了，\n在家都不跟我说话。\n吃饭的时候，\n只听得到电视的声音。"},
    // 3: feel 12, rank 1
    {"今天又…", "严格",
     "今天又把新人骂了一顿。\n其实是想让他快点成长……\n可是他眼眶都红了。"},
    // 4: feel 2, rank 1
    {"老婆说…", "老婆",
     "老婆说我回家\n只会看电视跟睡觉。\n……她说得没错。"},
    // 5: feel 2, rank 1
    {"胃药…", "胃药",
     "胃药是我最好的朋友。\n出门可以忘了带钱包，\n不能忘了带它。"},
    // 6: feel 2, rank 1
    {"我年轻时…", "年轻时",
     "我年轻时也被课长\n骂哭过。\n那时候发誓，\n以后绝不当那种人。"},
    // 7: feel 2, rank 1, owner 14
    {"每天…", "加班",
     "每天加班到末班车。\n这样的日子，\n还要过多久呢……"},
    // 8: feel 3, rank 2
    {"女儿在…", "便条",
     "女儿在冰箱上贴了一张便条：\n“爸，酒少喝一点。”\n我看了好久，\n舍不得撕下来。"},
    // 9: feel 3, rank 2
    {"新人的…", "夸奖",
     "新人的报告写得很好。\n我想夸他，\n话到嘴边却变成了\n“下次别再拖。”"},
    // 10: feel 3, rank 2
    {"上面…", "名单",
     "上面要我在部门里\n挑一个人。\n……裁掉。\n名单明天就要交。"},
    // 11: feel 3, rank 1
    {"女儿生日…", "准时回家",
     "女儿生日那天，\n我第一次准时回家。\n她吓了一跳，\n然后偷偷笑了。"},
    // 12: feel 3, rank 2, after 10
    {"名单上…", "名字",
     "名单上，\n我只写了一个名字。\n我自己的。"},
    // 13: feel 3, rank 1, after 12, owner 15
    {"提前…", "最后一天",
     "提前退休了。\n今天是最后一天上班。\n明天起，\n不用再打领带了。"},
    // 14: feel 012, rank 0
    {"还开着…", "蒟蒻加蛋",
     "还开着，真是太好了。\n老板，\n蒟蒻跟蛋各来一个。"},
    // 15: feel 12, rank 0
    {"周末…", "高尔夫",
     "周末又被拉去打高尔夫。\n球没打几杆，\n腰倒是先闪了。"},
    // 16: feel 01, rank 0
    {"今天…", "电梯",
     "今天公司电梯坏了，\n爬了十二层楼。\n我这把老骨头啊。"},
    // 17: feel 0123, rank 0
    {"老板…", "热茶",
     "老板，再来一杯热茶。\n年纪大了，\n还是这个最暖胃。"},
    // 18: feel 0123, rank 0
    {"夜里…", "夜风",
     "夜里的风真冷啊。\n走到这里，\n看到灯笼就安心了。"},
    // 19: feel 12, rank 0
    {"今天的…", "足球",
     "今天的足球又输了。\n我支持的球队，\n跟我一样不擅长收尾。"},
};

constexpr GuestWriting<20> GUEST03_WRITING = MakeGuestWriting(PROFILE, ROWS);
// clang-format on
