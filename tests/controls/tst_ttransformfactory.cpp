/*
 * Checks that the transform factory maps each binding name to a transform with the expected type
 * name and returns nothing for names it does not know. It also checks that the static control
 * registry skips null, drops a control once it is destroyed, and empties on unregister or clear.
 */
#include "VrTest.h"

#include "comms/TTransform.h"
#include "controls/CControl.h"
#include "controls/TTransformFactory.h"

#include <memory>

// The transform factory: the names a binding gives its transform, and the
// registry of controls through which controls share one transform.
class TestTTransformFactory : public QObject
{
    Q_OBJECT

private slots:
    void factoryNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typeName");
        QTest::newRow("bin8") << "bin8" << "Bin8";
        QTest::newRow("idx8 is bin8") << "idx8" << "Bin8";
        QTest::newRow("strV") << "strV" << "StrV";
        QTest::newRow("grpV") << "grpV" << "GrpV";
        QTest::newRow("chrL") << "chrL" << "ChrL";
        QTest::newRow("hexL") << "hexL" << "HexL";
        QTest::newRow("strL") << "strL" << "StrL";
        QTest::newRow("text") << "text" << "Text";
        QTest::newRow("passThrough") << "passThrough" << "PassThrough";
        // Names must match exactly, with no case folding and no trimming, so these three rows
        // expect no transform at all.
        QTest::newRow("case differs") << "Bin8" << "";
        QTest::newRow("leading blank") << " bin8" << "";
        QTest::newRow("empty") << "" << "";
    }
    void factoryNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, typeName);
        // A null result is compared as an empty type name, so the rows with no transform need no
        // separate check.
        std::unique_ptr<TTransform> pTransform(TTransformFactory::createTransform(name));
        QCOMPARE(pTransform ? pTransform->typeName() : QString(), typeName);
    }

    void registryForgetsDestroyedControls()
    {
        auto *pFirst = new CControl;
        CControl second;
        TTransformFactory::registerControl(pFirst);
        // Null is not stored, so three calls leave two controls.
        TTransformFactory::registerControl(nullptr);
        TTransformFactory::registerControl(&second);
        QCOMPARE(TTransformFactory::registeredControls().size(), 2);
        // Deleting the control must remove it from the registry without an unregisterControl call.
        delete pFirst;
        QCOMPARE(TTransformFactory::registeredControls(), QList<CControl *>{&second});
        TTransformFactory::unregisterControl(&second);
        QVERIFY(TTransformFactory::registeredControls().isEmpty());
        TTransformFactory::registerControl(&second);
        TTransformFactory::clearRegistry();
        QVERIFY(TTransformFactory::registeredControls().isEmpty());
    }
};

VR_TEST_MAIN(TestTTransformFactory)
#include "tst_ttransformfactory.moc"
