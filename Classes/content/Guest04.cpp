#include "GuestWriting.h"

// Text and data tables, laid out by hand.
// clang-format off

// Guest 4: 新进社员

static constexpr const char* PROFILE[4] = {
    "新进社员",
    "二十三岁。\n今年春天刚进公司的新人，\n从山里的果园来到城市。\n说话小声，常被课长骂，\n每晚都在想要不要辞职。",
    "…你好～",
    "…这要多少钱呢？",
};

// One row per snippet: teaser, title, text. The comment over each row
// gives its feel levels, rank, the snippet it follows and its owner line.
static constexpr StoryRow ROWS[] = {
    {"", "", ""},
    // 1: feel 1, rank 1
    {"我们…", "课长",
     "我们课长好可怕……\n他一走过来，\n我的背就会自己挺直。"},
    // 2: feel 1, rank 1
    {"我老家…", "苹果",
     "我老家在山里种苹果。\n这个季节，\n满山都是苹果的味道。"},
    // 3: feel 12, rank 1
    {"我接…", "电话",
     "我接电话会结巴。\n今天说了三次\n“您、您好”，\n对方就挂掉了。"},
    // 4: feel 2, rank 1
    {"辞职信…", "辞职信",
     "辞职信我已经写好三封了。\n都放在抽屉里，\n一封也没交出去。"},
    // 5: feel 2, rank 1
    {"同一批…", "同批新人",
     "同一批入职的人\n都好厉害，开会都敢发言。\n我连举手都不敢。"},
    // 6: feel 2, rank 1
    {"妈妈…", "苹果箱",
     "妈妈寄了一箱苹果来。\n我分给部门的人，\n连课长都拿了一个。"},
    // 7: feel 2, rank 1
    {"今天…", "失误",
     "今天在报价单上\n把金额多打了一个零。\n课长的眼睛，\n瞪得比那个零还圆。"},
    // 8: feel 2, rank 1, owner 16
    {"老板…", "第一份工作",
     "老板，你刚参加工作的时候，\n也想过辞职吗？"},
    // 9: feel 23, rank 1
    {"下雨…", "雨伞",
     "下雨那天，\n课长把伞丢给我，\n自己冒着雨跑走了。\n他明明也没带第二把伞。"},
    // 10: feel 3, rank 2
    {"我第一次…", "第一笔",
     "我第一次自己谈成了\n一笔生意！\n金额很小，\n可是对方跟我握了手。"},
    // 11: feel 3, rank 2
    {"报告上…", "红笔",
     "报告上，\n课长用红笔写了两个字：\n“很好”。\n我拍了照片发给我妈。"},
    // 12: feel 3, rank 2
    {"听说…", "传言",
     "听说公司要裁员。\n第一个一定是我吧……\n我还什么都没学会。"},
    // 13: feel 3, rank 2, after 12
    {"被裁的…", "课长的决定",
     "被裁的不是我。\n是课长自己\n提前退休了。\n大家都说，他是为了我。"},
    // 14: feel 3, rank 2, after 13, owner 17
    {"课长最后…", "不辞了",
     "课长最后一天跟我说：\n“以后你也会带新人，\n你会带得很好的。”\n我把三封辞职信\n全都撕掉了。"},
    // 15: feel 12, rank 0
    {"手机…", "手机",
     "手机摔坏了，\n屏幕裂得像蜘蛛网。\n没钱修，只好先这样。"},
    // 16: feel 12, rank 0
    {"竹轮…", "竹轮",
     "竹轮好好吃……\n老家那边没有这种东西，\n我第一次吃。"},
    // 17: feel 01, rank 0
    {"请问…", "第一次",
     "请问……这里可以坐吗？\n我、我第一次来\n这种地方。"},
    // 18: feel 01, rank 0
    {"公司宿舍…", "宿舍",
     "公司宿舍的热水，\n只有十分钟。\n洗头洗到一半\n就变冷水了。"},
    // 19: feel 0123, rank 0
    {"汤好暖…", "热汤",
     "汤好暖……\n今天第一次\n觉得身体暖起来了。"},
};

constexpr GuestWriting<20> GUEST04_WRITING = MakeGuestWriting(PROFILE, ROWS);
// clang-format on
