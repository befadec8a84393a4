/*
 * Checks the demo project's Rooms scene as the model loads it from the program's project file. The
 * four room controls North, East, South and West must each bind to a room node with its label, id
 * and four-vertex outline, and each room's joined label must point at the same node. The rooms'
 * group must have four children and be the node of the combination selector. The text drawn inside
 * each room must list the room first and then the rooms joined to it. roomsControl finds controls
 * by name, textsIn reads the text in an area of the scene from top to bottom, and the data rows
 * feed the group a query response.
 */
#include "VrTest.h"

#include "ModelFixture.h"

#include "controls/CComposite.h"
#include "controls/CControl.h"
#include "roomcombine/HRCGroup.h"
#include "roomcombine/HRCRoom.h"
#include "roomcombine/WActiveCombo.h"
#include "roomcombine/WComboSelection.h"
#include "roomcombine/WRoomSelection.h"

#include <QQuickItem>
#include <QRegularExpression>
#include <algorithm>
#include <functional>

namespace {

// The named control of the demo's "Rooms" scene.
CControl *roomsControl(CComposite *pScenes, const QString &name)
{
    // Every scene is scanned, but only those named "Rooms" are searched; the first control of the
    // name on any of their panels wins, and null means none.
    for (int s = 0; s < pScenes->childCount(); ++s) {
        CControl *pScene = pScenes->childAt(s);
        if (pScene->name() != QLatin1String("Rooms"))
            continue;
        for (int p = 0; p < pScene->childCount(); ++p) {
            CControl *pPanel = pScene->childAt(p);
            for (int c = 0; c < pPanel->childCount(); ++c) {
                if (pPanel->childAt(c)->name() == name)
                    return pPanel->childAt(c);
            }
        }
    }
    return nullptr;
}

// Every visible line of text whose item's middle lies in the area, from
// top to bottom, without its rich-text tags: what the operator reads there.
QStringList textsIn(QQuickItem *pBelow, const QRectF &area)
{
    QList<QPair<qreal, QString>> found;
    // Held in a std::function so that the lambda can call itself for each child.
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *pItem) {
        // An invisible item hides its whole subtree, so the walk stops there and reads none of its
        // children.
        if (!pItem->isVisible())
            return;
        if (pItem->inherits("QQuickText")) {
            const QPointF middle = pItem->mapToScene(QPointF(pItem->width() / 2, pItem->height() / 2));
            QString text = pItem->property("text").toString();
            // Rich-text tags are stripped so that the lines compare as the plain words the
            // operator reads.
            text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
            // An item counts only when its middle lies in the area, even if its text runs past the
            // area's edge.
            if (area.contains(middle)) {
                const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
                // All lines of one item share its middle's y; adding 0.01 per line keeps them in
                // order, so two lines at y 40 sort as 40 and 40.01.
                for (int i = 0; i < lines.size(); ++i) {
                    if (!lines.at(i).trimmed().isEmpty())
                        found.append({middle.y() + i * 0.01, lines.at(i).trimmed()});
                }
            }
        }
        const QList<QQuickItem *> children = pItem->childItems();
        for (QQuickItem *pChild : children)
            walk(pChild);
    };
    walk(pBelow);
    // A stable sort keeps items at the same height in the order the walk met them.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList texts;
    for (const auto &entry : std::as_const(found))
        texts.append(entry.second);
    return texts;
}

} // namespace

// The demo project's floor plan, as the program loads it from its built-in
// archive: four rooms of one group, each with its outline and its label of
// joined rooms, and the group's combination selector.
class TestDemoRooms : public QObject
{
    Q_OBJECT

private slots:
    void floorPlanIsBoundToTheRooms();
    void eachRoomReadsItsJoinedRooms_data();
    void eachRoomReadsItsJoinedRooms();
};

void TestDemoRooms::floorPlanIsBoundToTheRooms()
{
    ModelFixture f;
    f.model->loadProject(MModel::projectFilePath());

    // The order gives the ids: North must have id "1" and label "[Hall-North]", West id "4".
    const QStringList names = {"North", "East", "South", "West"};
    HRCGroup *pGroup = nullptr;
    for (int i = 0; i < names.size(); ++i) {
        CControl *pRoomControl = roomsControl(f.model->scenes(), names.at(i) + QStringLiteral(" Room"));
        QVERIFY2(pRoomControl, qPrintable(names.at(i)));
        auto *pRoom = qobject_cast<WRoomSelection *>(pRoomControl->widgetByType(QStringLiteral("roomselector")));
        QVERIFY(pRoom);
        auto *pNode = qobject_cast<HRCRoom *>(pRoom->node());
        QVERIFY(pNode);
        QCOMPARE(pNode->label(), QStringLiteral("[Hall-%1]").arg(names.at(i)));
        QCOMPARE(pNode->id(), QString::number(i + 1));
        QCOMPARE(pRoom->vertices().size(), 4);
        QVERIFY(pRoom->transform());
        // Overwritten for each room; the check below for four children is what ties the four rooms
        // to this group.
        pGroup = qobject_cast<HRCGroup *>(pNode->parentNode());
        QVERIFY(pGroup);

        CControl *pJoined = roomsControl(f.model->scenes(), names.at(i) + QStringLiteral(" Joined"));
        QVERIFY(pJoined);
        auto *pLabel = qobject_cast<WActiveCombo *>(pJoined->widgetByType(QStringLiteral("activeroomcombo")));
        QVERIFY(pLabel);
        QCOMPARE(pLabel->node(), pNode);
    }
    QCOMPARE(pGroup->childCount(), 4);
    CControl *pCombinations = roomsControl(f.model->scenes(), QStringLiteral("Combinations"));
    QVERIFY(pCombinations);
    auto *pSelector = qobject_cast<WComboSelection *>(pCombinations->widgetByType(QStringLiteral("comboselector")));
    QVERIFY(pSelector);
    QCOMPARE(pSelector->node(), pGroup);
    // The selector's colours are compared as a whole list, in order.
    QCOMPARE(pSelector->comboColors(), (QStringList{"crimson", "orange"}));
}

void TestDemoRooms::eachRoomReadsItsJoinedRooms_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("readings");
    // With no state nothing is sent to the group, so each room reads its own name alone.
    QTest::newRow("none joined") << QString()
                                 << QStringList{"North", "East", "South", "West"};
    QTest::newRow("North and East joined")
        << QStringLiteral("GRC 1,[1,2]\r")
        << QStringList{"North|East", "East|North", "South", "West"};
    QTest::newRow("all joined")
        << QStringLiteral("GRC 1,[1,2,3,4]\r")
        << QStringList{"North|East|South|West", "East|North|South|West", "South|North|East|West",
                       "West|North|East|South"};
}

// Inside each room the operator reads its name, then the names of the
// rooms joined to it; nothing more, so a room joined to none reads its
// name alone.
void TestDemoRooms::eachRoomReadsItsJoinedRooms()
{
    QFETCH(QString, state);
    QFETCH(QStringList, readings);

    ModelFixture f;
    f.model->loadProject(MModel::projectFilePath());
    QVERIFY(f.model->followLink(QStringLiteral("..\\Rooms\\Rooms")));
    const QStringList names = {"North", "East", "South", "West"};
    QList<WRoomSelection *> rooms;
    for (const QString &name : names) {
        CControl *pControl = roomsControl(f.model->scenes(), name + QStringLiteral(" Room"));
        QVERIFY(pControl);
        rooms.append(qobject_cast<WRoomSelection *>(pControl->widgetByType(QStringLiteral("roomselector"))));
        QVERIFY(rooms.last() && rooms.last()->item());
    }
    // The state reaches the group as if the device had answered a query, with no connection
    // involved.
    if (!state.isEmpty()) {
        auto *pGroup = qobject_cast<HRCGroup *>(rooms.first()->node()->parentNode());
        QVERIFY(pGroup);
        pGroup->handleQueryResponse(state);
    }

    for (int i = 0; i < rooms.size(); ++i) {
        QQuickItem *pRoom = rooms.at(i)->item();
        // The room item's rectangle in scene coordinates, which textsIn compares with each text
        // item's middle.
        const QRectF area = pRoom->mapRectToScene(QRectF(0, 0, pRoom->width(), pRoom->height()));
        // Waits until the labels show the new state; the lines are joined with "|" to match the
        // data rows.
        QTRY_COMPARE(textsIn(&f.viewItem, area).join(QLatin1Char('|')), readings.at(i));
    }
}

VR_TEST_MAIN(TestDemoRooms)
#include "tst_demorooms.moc"
