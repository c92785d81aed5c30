-- The sample ledger of corvane-ledger init: a trading company's customers and
-- six sales invoices, dated the day the ledger is made. The same statements
-- run on SQLite and PostgreSQL.
--
-- 1001, 1002, 1005, 1006  special VAT invoices (type 26) that the tax card accepts
-- 1003                    an ordinary invoice (type 27) for a private customer without a tax code
-- 1004                    amount 950.00 for 20 × 45.00: the tax card refuses it (4005)
-- Customer C005's name carries blanks around it, which the bridge trims.

INSERT INTO Customer (cCusCode, cCusName, cCusRegCode, cCusAddress, cCusPhone, cCusBank, cCusAccount) VALUES
    ('C001', '上海恒通机械有限公司', '310115132245678', '上海市浦东新区张江路88号', '021-58001234',
     '中国银行上海张江支行', '453456789012'),
    ('C002', '广州南方电子科技有限公司', '440106190337788', '广州市天河区天河路385号', '020-38881234',
     '招商银行广州天河支行', '120901234510201'),
    ('C003', '张明', NULL, '北京市朝阳区建国路1号', '13901234567', NULL, NULL),
    ('C004', '杭州西湖茶业有限公司', '330106143219876', '杭州市西湖区龙井路16号', '0571-87961234',
     '农业银行杭州西湖支行', '19025101040012345'),
    ('C005', '  成都锦江酒店管理有限公司  ', '510104201456789', '成都市锦江区红星路三段1号', '028-86661234',
     '建设银行成都锦江支行', '51001408036050012345');

INSERT INTO salebillvouch (SBVID, cSBVCode, cvouchtype, dDate, cCusCode, cCusBank, cCusAccount, cMemo, cMaker,
                           cVerifier, cinvalider, cInfoTypeCode) VALUES
    (1001, 'XS-0001', '26', CURRENT_DATE, 'C001', '中国银行上海张江支行', '453456789012', '合同 HT-2024-017',
     '王芳', '李强', NULL, NULL),
    (1002, 'XS-0002', '26', CURRENT_DATE, 'C002', '招商银行广州天河支行', '120901234510201', NULL,
     '王芳', '李强', NULL, NULL),
    (1003, 'XS-0003', '27', CURRENT_DATE, 'C003', NULL, NULL, '零售', '王芳', '李强', NULL, NULL),
    (1004, 'XS-0004', '26', CURRENT_DATE, 'C004', '农业银行杭州西湖支行', '19025101040012345', '',
     '王芳', '李强', NULL, NULL),
    (1005, 'XS-0005', '26', CURRENT_DATE, 'C005', '  建设银行成都锦江支行 ', '51001408036050012345',
     '年会 2024-12', '赵丽', '李强', NULL, NULL),
    (1006, 'XS-0006', '26', CURRENT_DATE, 'C001', '中国银行上海张江支行', '453456789012', '补货',
     '王芳', '李强', NULL, NULL);

INSERT INTO SaleBillVouchZW (SBVID, cInvCode, cInvName, cinvstd, cinvM_unit, iquantity, iunitprice, imoney,
                             itaxunitprice, isum, itax, iTaxRate) VALUES
    (1001, 'P-0101', '不锈钢六角螺栓', 'M8×40', '盒', 100, 42.50, 4250.00, 48.025, 4802.50, 552.50, 13),
    (1001, 'P-0102', '平垫圈', 'Φ8', '盒', 50, 12.00, 600.00, 13.56, 678.00, 78.00, 13),
    (1002, 'E-2201', '工业控制主板', 'IPC-610H', '块', 4, 2150.00, 8600.00, 2429.50, 9718.00, 1118.00, 13),
    (1003, 'H-0301', '家用电热水壶', '1.7L', '台', 2, 159.29, 318.58, 180.00, 360.00, 41.42, 13),
    (1004, 'T-0401', '西湖龙井', '特级 250g', '罐', 20, 45.00, 950.00, 50.85, 1073.50, 123.50, 13),
    (1005, 'S-0501', '会议服务', NULL, '次', 1, 8000.00, 8000.00, 8480.00, 8480.00, 480.00, 6),
    (1005, 'S-0502', '客房服务', '标准间', '间·夜', 12, 450.00, 5400.00, 477.00, 5724.00, 324.00, 6),
    (1006, 'P-0101', '不锈钢六角螺栓', 'M8×40', '盒', 20, 42.50, 850.00, 48.025, 960.50, 110.50, 13);
