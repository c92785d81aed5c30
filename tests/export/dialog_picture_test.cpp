// The date dialog as the toolkit draws it: as a picture, rendered offscreen
// with its caption above it (scripts/render-dialog.sh saves it as
// docs/dialog.png through CORVANE_DIALOG_PNG; otherwise it goes to a scratch
// file), and the pickers' Chinese long date, which the toolkit is made to
// show as the platform does.
#include <QFontDatabase>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QTest>

#include <cstdlib>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "DlgKprq.h"
#include "modal_driver.h"
#include "scratch_dir.h"

namespace {

using corvane::test::ModalDriver;
using corvane::test::ScratchDir;
using corvane::test::TestApplication;

// The dialog's client area under a plain caption strip with its title.
QPixmap Picture(QWidget* dialog) {
    QPixmap client = dialog->grab();
    QFontMetrics metrics(dialog->font());
    int caption = metrics.height() + 10;
    QPixmap picture(client.width() + 2, client.height() + caption + 1);
    picture.fill(QColor(0x80, 0x80, 0x80));
    QPainter painter(&picture);
    painter.fillRect(1, 1, client.width(), caption - 1, QColor(0x1f, 0x4e, 0x8c));
    painter.setPen(Qt::white);
    painter.setFont(dialog->font());
    painter.drawText(QRect(8, 1, client.width() - 8, caption - 1), Qt::AlignVCenter | Qt::AlignLeft,
                     dialog->windowTitle());
    painter.drawPixmap(1, caption, client);
    return picture;
}

TEST(DlgKprqPicture, RendersWithItsChineseTexts) {
    TestApplication app;
    // Without a CJK font the Chinese texts would render as empty boxes.
    ASSERT_FALSE(QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty())
        << "no font for Simplified Chinese is installed (fonts-noto-cjk)";

    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    ScratchDir scratch("dialog-picture");
    const char* target = std::getenv("CORVANE_DIALOG_PNG");
    const std::string path = target != nullptr ? target : scratch.File("dialog.png");

    CDlgKprq dlg;
    dlg.m_strStart = "20060101";
    dlg.m_strEnd = "20060131";
    QSize shown;
    ModalDriver driver;
    driver.OnDialog([&](QWidget* w) {
        shown = w->size();
        EXPECT_TRUE(Picture(w).save(QString::fromStdString(path), "PNG"));
        QTest::mouseClick(ModalDriver::Button(w, IDOK), Qt::LeftButton);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);

    QPixmap saved(QString::fromStdString(path));
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.width(), shown.width() + 2);
    EXPECT_GT(saved.height(), shown.height());
}

TEST(DlgKprqToolkit, ChinesePickersShowThePlatformsLongDateWhole) {
    TestApplication app;
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    CDlgKprq dlg;
    dlg.m_strStart = "20060101";
    dlg.m_strEnd = "20061231";  // the widest date of the year
    ModalDriver driver;
    driver.OnDialog([](QWidget* w) {
        for (const auto& [id, text] :
             {std::pair{IDC_KPRQ_START, "2006年1月1日"}, {IDC_KPRQ_END, "2006年12月31日"}}) {
            QDateTimeEdit* picker = ModalDriver::Picker(w, id);
            ASSERT_NE(picker, nullptr);
            EXPECT_EQ(picker->displayFormat(), QString::fromUtf8("yyyy年M月d日"));
            auto* edit = picker->findChild<QLineEdit*>();
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(edit->text(), QString::fromUtf8(text));
            // The text fits the picker the template sizes at 70 dialog units.
            EXPECT_LE(edit->fontMetrics().horizontalAdvance(edit->text()), edit->contentsRect().width())
                << text << " in " << edit->contentsRect().width() << " pixels";
        }
        QTest::mouseClick(ModalDriver::Button(w, IDOK), Qt::LeftButton);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    QLocale::setDefault(previous);
}

}  // namespace
