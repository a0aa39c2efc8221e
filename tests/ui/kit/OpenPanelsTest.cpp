/*
 * Checks what the file and folder choosers ask of the dialog service, first through a scripted
 * service that answers at once, then through the real QFileDialog, driven by timers while its
 * modal loop runs. The recipe document tests fix the filter and suffix, then compare the MIME type
 * and glob with the packaged XML, so a change on one side alone fails.
 */
#include "ui/kit/OpenPanels.h"

#include "ScriptedServices.h"
#include "support/Fixtures.h"
#include "support/TestEnvironment.h"
#include "ui/kit/RecipeDocumentType.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QListView>
#include <QTimer>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

TEST(OpenPanels, TheFilePanelAsksForAnyFilesAndNoFolders) {
    test::ScriptedFileDialogs dialogs;
    dialogs.answerOpen({QStringLiteral("/a/1.jpg"), QStringLiteral("/a/2.pdf")});
    EXPECT_EQ(ui::chooseFilesToAdd(dialogs, nullptr),
              (QStringList{QStringLiteral("/a/1.jpg"), QStringLiteral("/a/2.pdf")}));
    ASSERT_EQ(dialogs.openRequests.size(), 1u);
    const ui::OpenPanelRequest& request = dialogs.openRequests[0];
    EXPECT_EQ(request.title, QStringLiteral("Add Files"));
    EXPECT_EQ(request.prompt, QStringLiteral("Add"));
    EXPECT_FALSE(request.choosesFolders);
    EXPECT_TRUE(request.allowsMultiple);
    // An empty filter list leaves every file type selectable.
    EXPECT_TRUE(request.nameFilters.isEmpty());
}

TEST(OpenPanels, TheFolderPanelAsksForSeveralFolders) {
    const ui::OpenPanelRequest request = ui::folderToAddRequest();
    EXPECT_EQ(request.title, QStringLiteral("Add Folder"));
    EXPECT_EQ(request.prompt, QStringLiteral("Add"));
    EXPECT_TRUE(request.choosesFolders);
    EXPECT_TRUE(request.allowsMultiple);
}

TEST(OpenPanels, CancellingEitherPanelChoosesNothing) {
    // No answer is scripted, so each call comes back empty as a cancelled panel would, while its
    // request is still recorded.
    test::ScriptedFileDialogs dialogs;
    EXPECT_TRUE(ui::chooseFilesToAdd(dialogs, nullptr).isEmpty());
    EXPECT_TRUE(ui::chooseFolderToAdd(dialogs, nullptr).isEmpty());
    EXPECT_EQ(dialogs.openRequests.size(), 2u);
}

// The real dialog: several folders can be chosen in one go.
TEST(OpenPanels, TheSystemFolderPanelReturnsEverySelectedFolder) {
    const QString root = test::toQString(test::makeTempFolder());
    QDir(root).mkpath(QStringLiteral("first"));
    QDir(root).mkpath(QStringLiteral("second"));
    bool selected = false;
    // The chooser call further down blocks in the dialog's own event loop, so the code that drives
    // the dialog is queued beforehand and runs from inside that loop. The captured locals stay
    // valid because the test function is still waiting there.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Add Folder"));
        dialog->setDirectory(root);
        // Looked up by the object name Qt's own dialog gives its list view; a native platform
        // dialog has no such child.
        QListView* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->selectionMode(), QAbstractItemView::ExtendedSelection);
        // The model fills in the background; select once both folders are listed.
        auto selectBoth = [dialog, view, &selected] {
            QAbstractItemModel* model = view->model();
            const QModelIndex parent = view->rootIndex();
            QModelIndexList both;
            for (int row = 0; row < model->rowCount(parent); ++row)
                both << model->index(row, 0, parent);
            // Fewer than two rows means the listing is not finished; returning false leaves the
            // timer running for another try.
            if (both.size() < 2)
                return false;
            for (const QModelIndex& index : both)
                view->selectionModel()->select(index,
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
            selected = true;
            // accept() is protected in QFileDialog, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(dialog, "accept");
            return true;
        };
        // The dialog owns the timer, so polling cannot outlast it.
        auto* poll = new QTimer(dialog);
        QObject::connect(poll, &QTimer::timeout, dialog, [poll, selectBoth] {
            if (selectBoth())
                poll->stop();
        });
        poll->start(20);
    });
    ui::SystemFileDialogs dialogs;
    QStringList chosen = ui::chooseFolderToAdd(dialogs, nullptr);
    // A failed ASSERT inside the timer callback leaves only that callback, so the test itself
    // stops here when nothing was selected.
    ASSERT_TRUE(selected);
    // The order of the selection is not part of the check, so the paths are sorted before they are
    // compared.
    chosen.sort();
    EXPECT_EQ(chosen, (QStringList{root + QStringLiteral("/first"), root + QStringLiteral("/second")}));
}

TEST(RecipeDocumentType, PanelsAcceptOnlyRecipeFiles) {
    EXPECT_EQ(ui::recipeDocumentNameFilters(),
              QStringList{QStringLiteral("Quorvelle Recipe (*.quorvellerecipe)")});
    EXPECT_EQ(ui::recipeDocumentSuffix(), QStringLiteral("quorvellerecipe"));
}

// The desktop learns the type from packaging/: it must be the same type and extension.
TEST(RecipeDocumentType, IsTheTypeThePackagingDeclares) {
    QFile file(QStringLiteral(QUORVELLE_SOURCE_DIR "/packaging/com.harvik.quorvelle.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    // Lists rather than single values, so that a second type or glob in the XML fails the
    // comparison too.
    QStringList types;
    QStringList globs;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("mime-type"))
            types << xml.attributes().value(QLatin1String("type")).toString();
        else if (xml.name() == QLatin1String("glob"))
            globs << xml.attributes().value(QLatin1String("pattern")).toString();
    }
    // atEnd() also turns true on malformed XML, which ends the loop early, so a parse error is
    // checked separately.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(types, QStringList{ui::recipeDocumentMimeType()});
    EXPECT_EQ(globs, QStringList{QStringLiteral("*.") + ui::recipeDocumentSuffix()});
}

} // namespace
} // namespace quorvelle
