// Stock-out notes, asset cards and depreciation in a year carried forward:
// a note, its voucher, a card or a depreciation voucher written into the
// closed December would never reach the next year, so each is refused and
// both years stay as they were.
#include "closing/year_end_support.h"
#include "platform/text/clock.h"
#include "shell/carried_forward.h"
#include "stock_assets/asset_cards.h"
#include "stock_assets/stock_out_notes.h"

namespace {

using namespace stock_assets;

class CarriedForwardStock : public yearend::YearBooks {
protected:
    QStringList both_years() {
        return dump() + query("select * from 出库单 order by 月编号,序号") + query("select * from 固定资产卡片 order by 编码") +
               next_query("select * from 明细账 order by 编号") + next_query("select * from 固定资产卡片 order by 编码") +
               next_query("select * from 凭证库 order by 月编号,页号");
    }
};

TEST_F(CarriedForwardStock, NotesCardsAndDepreciationAreRefused) {
    ASSERT_NO_FATAL_FAILURE(close_first_year());
    // A card due in December and a note of December not yet turned into a
    // voucher, as the year end found them.
    exec("insert into 固定资产卡片(编码,资产名称,使用部门,资产原值,已累计折旧,期末账面净值,剩余使用月数,计提属性1,计提属性2,"
         "折旧科目,月折旧额) values(201501001,'设备','车间',1000,0,1000,10,'正常计提','201512','管理费用\\办公费',100)");
    exec("insert into 出库单(月编号,日期,摘要,存货科目,对应科目,数量,编制,序号,单据,已生成凭证,科目方向,对应方向) "
         "values(1,'2015-12-20','出库','库存现金','管理费用\\办公费',1,'王记账',1,0,false,'贷','借')");
    const QStringList before = both_years();
    const StockMonth m = stock_month(g_current_period);

    Note note;
    note.number = 2;
    platform::text::ole_from_ymd(2015, 12, 31, note.date);
    note.preparer = fixturebooks::kOperator;
    note.lines = {{"出库", "库存现金", "1", "管理费用\\办公费"}};
    EXPECT_EQ(save_note(c_, m, note, false).outcome, SaveOutcome::year_closed);
    const GenerationResult generated = generate_stock_out_vouchers(c_, m);
    EXPECT_TRUE(generated.year_closed);
    EXPECT_EQ(generated.generated, 0);
    EXPECT_EQ(delete_note(c_, m, 1, DeleteMode::note_only), DeleteOutcome::year_closed);

    CardEntry card;
    card.code = "201512001";
    card.category = "运输工具类";
    card.name = "货车";
    card.department = "销售部";
    platform::text::ole_from_ymd(2015, 12, 2, card.in_service);
    card.value = "12000";
    card.rate = "5";
    card.accumulated = "0";
    card.months = "48";
    card.attr1 = kDepreciating;
    card.start = kStartNextMonth;
    card.account = "管理费用\\办公费";
    const CardSaveResult saved = save_card(c_, card, {}, 2015, 12, platform::text::today());
    EXPECT_EQ(saved.outcome, CardSave::refused);
    EXPECT_EQ(saved.message, shell::kYearCarriedForwardMessage);
    EXPECT_EQ(run_depreciation(c_, 2015, 12, fixturebooks::kOperator).outcome, RunOutcome::year_closed);
    EXPECT_FALSE(pause_card(c_, 201501001));
    EXPECT_FALSE(resume_card(c_, 201501001, 2015, 12));
    EXPECT_FALSE(delete_card(c_, 201501001));

    EXPECT_EQ(both_years(), before);
}

}  // namespace
