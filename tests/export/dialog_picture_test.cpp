// The date dialog as a picture: rendered offscreen with its caption above
// it. scripts/render-dialog.sh saves it as docs/dialog.png through
// CORVANE_DIALOG_PNG; otherwise it goes to a scratch file.
#include <QFontDatabase>
#include <QPainter>
#include <QPixmap>
#include <QTest>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "Corvane.rc.h"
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
    AfxGetStaticModuleState()->m_pResources = &g_CorvaneResources;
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
    AfxGetStaticModuleState()->m_pResources = nullptr;

    QPixmap saved(QString::fromStdString(path));
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.width(), shown.width() + 2);
    EXPECT_GT(saved.height(), shown.height());
}

}  // namespace
