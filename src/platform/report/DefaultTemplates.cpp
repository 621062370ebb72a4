/*
 * Holds the built-in delivery-note template as JSON text and hands it out as bytes. It has a page
 * header of master fields, a framed column header, and a stretching data band of nine columns from
 * [LINE] and Rpt_Detail fields. A summary band gives the money total as a money object over
 * SUM(Rpt_Detail.fMoney) and in figures. A page footer holds signature lines and the page count.
 * Sizes are in mm: the nine columns are 12, 25, 50, 30, 15, 22, 24, 27 and 20 wide, which adds up
 * to 225, the 241 mm page width less two 8 mm margins.
 */
#include "report/DefaultTemplates.h"

namespace report {

namespace {

// Made in the designer (and kept in its format) for delivery notes on continuous
// forms of 241 x 140 mm: company name in COMPANY, logo in Picture1, header from
// rpt_master, lines from Rpt_Detail, totals in figures and in upper case.
const char kNoteTemplate[] = R"rmf(
{
    "bands": [
        {
            "height": 34,
            "kind": "pageHeader",
            "objects": [
                {
                    "frameWidth": 0.2,
                    "kind": "picture",
                    "name": "Picture1",
                    "rect": [
                        0,
                        0,
                        22,
                        14
                    ]
                },
                {
                    "align": "center",
                    "font": {
                        "bold": true,
                        "family": "宋体",
                        "size": 16
                    },
                    "frameWidth": 0.2,
                    "kind": "memo",
                    "name": "COMPANY",
                    "rect": [
                        25,
                        0,
                        175,
                        9
                    ],
                    "text": "[rmdb_COMPANY.fCompanyName]",
                    "valign": "middle"
                },
                {
                    "align": "center",
                    "font": {
                        "bold": true,
                        "family": "宋体",
                        "size": 14
                    },
                    "frameWidth": 0.2,
                    "kind": "memo",
                    "name": "Title",
                    "rect": [
                        25,
                        9,
                        175,
                        7
                    ],
                    "text": "送 货 单",
                    "valign": "middle"
                },
                {
                    "align": "left",
                    "font": {
                        "family": "宋体",
                        "size": 10
                    },
                    "frameWidth": 0.2,
                    "kind": "memo",
                    "rect": [
                        165,
                        11,
                        60,
                        5.5
                    ],
                    "text": "单号：[rpt_master.fNO]",
                    "valign": "middle",
                    "wordWrap": false
                },
                {
                    "align": "left",
                    "font": {
                        "family": "宋体",
                        "size": 10
                    },
                    "frameWidth": 0.2,
                    "kind": "memo",
                    "rect": [
                        0,
                        17,
                        108,
                        5.5
                    ],
                    "text": "客户：[rpt_master.fkhmc]",
                    "valign": "middle",
                    "wordWrap": false
                },
                {
                    "align": "left",
                    "font": {
                        "family": "宋体",
                        "size": 10
                    },
                    "frameWidth": 0.2,
                    "kind": "memo",
                    "rect": [
                        110,
                        17,
                        55,
                        5.5
                    ],
                    "text": "日期：[rpt_master.fDate:yyyy-MM-dd]",
                    "valign": "middle",
                    "wordWrap": false
                },
                {
                    "align": "left",
                    "font": {
                        "family": "宋体",
                        "size": 10
                    },
                    "frameWidth": 0.2,
                    "kind": "memo",
                    "rect": [
                        165,
                        17,
                        60,
                        5.5
                    ],
                    "text": "订单号：[rpt_master.fddh]",
                    "valign": "middle",
                    "wordWrap": false
                },
                {
                    "align": "left",
                    "font": {
                        "family": "宋体",
                        "size": 10
                    },
                    "frameWidth": 0.2,
                    "kind": "memo",
                    "rect": [
                        0,
                        22.5,
                        50,
                        5.5
                    ],
                    "text": "联系人：[rpt_master.flxr]",
                    "valign": "middle",
                    "wordWrap": false
                },
                {
                    "align": "left",
                    "font": {
                        "family": "宋体",
                        "size": 10
                    },
                    "frameWidth": 0.2,
                    "kind": "memo",
                    "rect": [
                        52,
                        22.5,
                        56,
                        5.5
                    ],
                    "text": "电话：[rpt_master.flxdh]",
                    "valign": "middle",
                    "wordWrap": false
                },
                {
                    "align": "left",
                    "font": {
                        "family": "宋体",
                        "size": 10
                    },
                    "frameWidth": 0.2,
                    "kind": "memo",
                    "rect": [
                        110,
                        22.5,
                        55,
                        5.5
                    ],
                    "text": "业务员：[rpt_master.fseller]",
                    "valign": "middle",
                    "wordWrap": false
                },
                {
                    "align": "left",
                    "font": {
                        "family": "宋体",
                        "size": 10
                    },
                    "frameWidth": 0.2,
                    "kind": "memo",
                    "rect": [
                        165,
                        22.5,
                        60,
                        5.5
                    ],
                    "text": "车号：[rpt_master.fShch]",
                    "valign": "middle",
                    "wordWrap": false
                },
                {
                    "align": "left",
                    "font": {
                        "family": "宋体",
                        "size": 10
                    },
                    "frameWidth": 0.2,
                    "kind": "memo",
                    "rect": [
                        0,
                        28,
                        225,
                        5.5
                    ],
                    "text": "地址：[rpt_master.flxdz]",
                    "valign": "middle",
                    "wordWrap": false
                }
            ]
        },
        {
            "height": 6,
            "kind": "columnHeader",
            "objects": [
                {
                    "align": "center",
                    "font": {
                        "bold": true,
                        "family": "宋体",
                        "size": 10
                    },
                    "frame": "ltrb",
                    "frameWidth": 0.2,
                    "kind": "memo",
                    "rect": [
                        0,
                        0,
                        12,
                        6
                    ],
                    "text": "序号",
                    "valign": "middle"
                },
                {
                    "align": "center",
                    "font": {
                        "bold": true,
                        "family": "宋体",
                        "size": 10
                    },
                    "frame": "ltrb",
                    "frameWidth": 0.2,
                    "kind": "memo",
                    "rect": [
                        12,
                        0,
                        25,
                        6
                    ],
                    "text": "编码",
                    "valign": "middle"
                },
                {
                    "align": "center",
                    "font": {
                        "bold": true,
                        "family": "宋体",
                        "size": 10
                    },
                    "frame": "ltrb",
                    "frameWidth": 0.2,
                    "kind": "memo",
                    "rect": [
                        37,
                        0,
                        50,
                        6
                    ],
                    "text": "名称",
                    "valign": "middle"
                },
                {
                    "align": "center",
                    "font": {
                        "bold": true,
                        "family": "宋体",
                        "size": 10
                    },
                    "frame": "ltrb",
                    "frameWidth": 0.2,
                    "kind": "memo",
                    "rect": [
                        87,
                        0,
                        30,
                        6
                    ],
                    "text": "规格",
                    "valign": "middle"
                },
                {
                    "align": "center",
                    "font": {
                        "bold": true,
                        "family": "宋体",
                        "size": 10
                    },
                    "frame": "ltrb",
                    "frameWidth": 0.2,
                    "kind": "memo",
                    "rect": [
                        117,
                        0,
                        15,
                        6
                    ],
                    "text": "单位",
                    "valign": "middle"
                },
                {
                    "align": "center",
                    "font": {
                        "bold": true,
                        "family": "宋体",
                        "size": 10
                    },
                    "frame": "ltrb",
                    "frameWidth": 0.2,
                    "kind": "memo",
                    "rect": [
                        132,
                        0,
                        22,
                        6
                    ],
                    "text": "数量",
                    "valign": "middle"
                },
                {
                    "align": "center",
                    "font": {
                        "bold": true,
                        "family": "宋体",
                        "size": 10
                    },
                    "frame": "ltrb",
                    "frameWidth": 0.2,
                    "kind": "memo",
                    "rect": [
                        154,
                        0,
                        24,
                        6
                    ],
                    "text": "单价",
                    "valign": "middle"
                },
                {
                    "align": "center",
                    "font": {
                        "bold": true,
                        "family": "宋体",
                        "size": 10
                    },
                    "frame": "ltrb",
                    "frameWidth": 0.2,
                    "kind": "memo",
                    "rect": [
                        178,
                        0,
                        27,
                        6
                    ],
                    "text": "金额",
                    "valign": "middle"
                },
                {
                    "align": "center",
                    "font": {
                        "bold": true,
                        "family": "宋体",
                        "size": 10
                    },
                    "frame": "ltrb",
                    "frameWidth": 0.2,
                    "kind": "memo",
                    "rect": [
                        205,
                        0,
                        20,
                        6
                    ],
                    "text": "备注",
                    "valign": "middle"
                }
            ]
        },
        {
            "height": 6,
            "kind": "masterData",
            "objects": [
                {
                    "align": "center",
                    "font": {
                        "family": "宋体",
                        "size": 10
                    },
                    "frame": "ltrb",
                    "frameWidth": 0.2,
                    "kind": "memo",
                    "rect": [
                        0,
                        0,
                        12,
                        6
                    ],
                    "stretch": true,
                    "text": "[LINE]",
                    "valign": "middle"
                },
                {
                    "align": "left",
                    "font": {
                        "family": "宋体",
                        "size": 10
                    },
                    "frame": "ltrb",
                    "frameWidth": 0.2,
                    "kind": "memo",
                    "rect": [
                        12,
                        0,
                        25,
                        6
                    ],
                    "stretch": true,
                    "text": "[Rpt_Detail.fcode]",
                    "valign": "middle"
                },
                {
                    "align": "left",
                    "font": {
                        "family": "宋体",
                        "size": 10
                    },
                    "frame": "ltrb",
                    "frameWidth": 0.2,
                    "kind": "memo",
                    "rect": [
                        37,
                        0,
                        50,
                        6
                    ],
                    "stretch": true,
                    "text": "[Rpt_Detail.FNAME]",
                    "valign": "middle"
                },
                {
                    "align": "left",
                    "font": {
                        "family": "宋体",
                        "size": 10
                    },
                    "frame": "ltrb",
                    "frameWidth": 0.2,
                    "kind": "memo",
                    "rect": [
                        87,
                        0,
                        30,
                        6
                    ],
                    "stretch": true,
                    "text": "[Rpt_Detail.FSPEC]",
                    "valign": "middle"
                },
                {
                    "align": "center",
                    "font": {
                        "family": "宋体",
                        "size": 10
                    },
                    "frame": "ltrb",
                    "frameWidth": 0.2,
                    "kind": "memo",
                    "rect": [
                        117,
                        0,
                        15,
                        6
                    ],
                    "stretch": true,
                    "text": "[Rpt_Detail.FUNITS]",
                    "valign": "middle"
                },
                {
                    "align": "right",
                    "font": {
                        "family": "宋体",
                        "size": 10
                    },
                    "frame": "ltrb",
                    "frameWidth": 0.2,
                    "kind": "memo",
                    "rect": [
                        132,
                        0,
                        22,
                        6
                    ],
                    "stretch": true,
                    "text": "[Rpt_Detail.fQty:0.00]",
                    "valign": "middle"
                },
                {
                    "align": "right",
                    "font": {
                        "family": "宋体",
                        "size": 10
                    },
                    "frame": "ltrb",
                    "frameWidth": 0.2,
                    "kind": "memo",
                    "rect": [
                        154,
                        0,
                        24,
                        6
                    ],
                    "stretch": true,
                    "text": "[Rpt_Detail.fUnitPrice:0.0000]",
                    "valign": "middle"
                },
                {
                    "align": "right",
                    "font": {
                        "family": "宋体",
                        "size": 10
                    },
                    "frame": "ltrb",
                    "frameWidth": 0.2,
                    "kind": "memo",
                    "rect": [
                        178,
                        0,
                        27,
                        6
                    ],
                    "stretch": true,
                    "text": "[Rpt_Detail.fMoney:0.00]",
                    "valign": "middle"
                },
                {
                    "align": "left",
                    "font": {
                        "family": "宋体",
                        "size": 10
                    },
                    "frame": "ltrb",
                    "frameWidth": 0.2,
                    "kind": "memo",
                    "rect": [
                        205,
                        0,
                        20,
                        6
                    ],
                    "stretch": true,
                    "text": "[Rpt_Detail.fnotes]",
                    "valign": "middle"
                }
            ]
        },
        {
            "height": 13,
            "kind": "reportSummary",
            "objects": [
                {
                    "align": "center",
                    "font": {
                        "bold": true,
                        "family": "宋体",
                        "size": 10
                    },
                    "frame": "ltrb",
                    "frameWidth": 0.2,
                    "kind": "memo",
                    "rect": [
                        0,
                        0,
                        37,
                        6
                    ],
                    "text": "合计（大写）",
                    "valign": "middle"
                },
                {
                    "align": "left",
                    "font": {
                        "bold": true,
                        "family": "宋体",
                        "size": 10
                    },
                    "frame": "ltrb",
                    "frameWidth": 0.2,
                    "kind": "money",
                    "name": "MoneyUpper",
                    "rect": [
                        37,
                        0,
                        95,
                        6
                    ],
                    "text": "[SUM(Rpt_Detail.fMoney)]",
                    "valign": "middle"
                },
                {
                    "align": "right",
                    "font": {
                        "family": "宋体",
                        "size": 10
                    },
                    "frame": "ltrb",
                    "frameWidth": 0.2,
                    "kind": "memo",
                    "rect": [
                        132,
                        0,
                        22,
                        6
                    ],
                    "text": "[SUM(Rpt_Detail.fQty):0.00]",
                    "valign": "middle"
                },
                {
                    "align": "right",
                    "font": {
                        "family": "宋体",
                        "size": 10
                    },
                    "frame": "ltrb",
                    "frameWidth": 0.2,
                    "kind": "memo",
                    "rect": [
                        154,
                        0,
                        24,
                        6
                    ],
                    "valign": "middle"
                },
                {
                    "align": "right",
                    "font": {
                        "bold": true,
                        "family": "宋体",
                        "size": 10
                    },
                    "frame": "ltrb",
                    "frameWidth": 0.2,
                    "kind": "memo",
                    "rect": [
                        178,
                        0,
                        27,
                        6
                    ],
                    "text": "[SUM(Rpt_Detail.fMoney):0.00]",
                    "valign": "middle"
                },
                {
                    "align": "left",
                    "font": {
                        "family": "宋体",
                        "size": 10
                    },
                    "frame": "ltrb",
                    "frameWidth": 0.2,
                    "kind": "memo",
                    "rect": [
                        205,
                        0,
                        20,
                        6
                    ],
                    "valign": "middle"
                },
                {
                    "align": "left",
                    "font": {
                        "family": "宋体",
                        "size": 10
                    },
                    "frameWidth": 0.2,
                    "kind": "memo",
                    "rect": [
                        0,
                        7,
                        225,
                        5.5
                    ],
                    "text": "备注：[rpt_master.fRemarks]",
                    "valign": "middle"
                }
            ]
        },
        {
            "height": 12,
            "kind": "pageFooter",
            "objects": [
                {
                    "align": "left",
                    "font": {
                        "family": "宋体",
                        "size": 10
                    },
                    "frameWidth": 0.2,
                    "kind": "memo",
                    "rect": [
                        0,
                        1.5,
                        55,
                        5.5
                    ],
                    "text": "制单人：[rpt_master.fMaker]",
                    "valign": "middle",
                    "wordWrap": false
                },
                {
                    "align": "left",
                    "font": {
                        "family": "宋体",
                        "size": 10
                    },
                    "frameWidth": 0.2,
                    "kind": "memo",
                    "rect": [
                        60,
                        1.5,
                        55,
                        5.5
                    ],
                    "text": "送货人：",
                    "valign": "middle",
                    "wordWrap": false
                },
                {
                    "align": "left",
                    "font": {
                        "family": "宋体",
                        "size": 10
                    },
                    "frameWidth": 0.2,
                    "kind": "memo",
                    "rect": [
                        120,
                        1.5,
                        105,
                        5.5
                    ],
                    "text": "客户签收：",
                    "valign": "middle",
                    "wordWrap": false
                },
                {
                    "direction": "horizontal",
                    "frameWidth": 0.2,
                    "kind": "line",
                    "rect": [
                        73,
                        6.5,
                        40,
                        0
                    ]
                },
                {
                    "direction": "horizontal",
                    "frameWidth": 0.2,
                    "kind": "line",
                    "rect": [
                        138,
                        6.5,
                        60,
                        0
                    ]
                },
                {
                    "align": "center",
                    "font": {
                        "family": "宋体",
                        "size": 9
                    },
                    "frameWidth": 0.2,
                    "kind": "memo",
                    "rect": [
                        0,
                        7.5,
                        225,
                        4.5
                    ],
                    "text": "第[PAGE]页 共[PAGES]页",
                    "valign": "middle"
                }
            ]
        }
    ],
    "format": "delivery-report-template",
    "page": {
        "height": 140,
        "margins": [
            8,
            6,
            8,
            6
        ],
        "width": 241
    },
    "version": 1
}
)rmf";

} // namespace

// Each call returns a new byte array built from the static text.
QByteArray defaultNoteTemplate() {
    // trimmed drops the newline right after the raw-string opening and the one before its close,
    // so the bytes begin with '{' and end with '}'.
    return QByteArray(kNoteTemplate).trimmed();
}

} // namespace report
