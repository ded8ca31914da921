/*
 * Checks the drug catalogue in two ways. Loading with no path fills the built-in rows. Loading a
 * CSV file places each row at its slot number, and FindDrugIndex then looks names up in it.
 * slotRules replaces the shared catalogue, so it reloads the built-in rows at its end.
 */
#include "catalogue/drug_catalogue.h"
#include "support/test_main.h"

#include <QTemporaryDir>

class TestCatalogue : public QObject {
    Q_OBJECT
private slots:
    void builtInRows() {
        QVERIFY(LoadDrugCatalogue());
        // Slot 0 holds no drug, and slot 1000 is the first empty slot after the built-in names.
        QVERIFY(DrugCatalogue[0].Name.isEmpty());
        QCOMPARE(DrugCatalogue[14].Name, QStringLiteral("سيفوتاكس 1جم فيال"));
        QCOMPARE(DrugCatalogue[14].Price, 22.5f);
        QCOMPARE(DrugCatalogue[573].Name.size(), 37);
        QCOMPARE(DrugCatalogue[902].Price, 205.0f);
        QCOMPARE(DrugCatalogue[999].Name, QStringLiteral("زيثروماكس 900مجم شراب"));
        QVERIFY(DrugCatalogue[1000].Name.isEmpty());
        QCOMPARE(DrugCatalogue[kCatalogueCapacity].Price, 0.0f);
    }

    void slotRules() {
        // A fixture with a name twice and a gap, as the full catalogue has.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("drugs.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            QStringLiteral("slot,name,price\n1,أ,1\n2,سيفوتاكس 1جم فيال,22.5\n3,ب,3\n"
                           "5,سيفوتاكس 1جم فيال,28.5\n5000,الاخير,9\n5001,خارج,1\nx,سطر تالف,1\n")
                .toUtf8());
        file.close();
        // The file skips slot 4 and repeats a name in slots 2 and 5. It also has a row at the last
        // slot, one past it and one with no number, and loading still succeeds.
        QVERIFY(LoadDrugCatalogue(path));
        QCOMPARE(FindDrugIndex(QStringLiteral("سيفوتاكس 1جم فيال")), 2);
        QCOMPARE(FindDrugIndex(QStringLiteral("  سيفوتاكس 1جم فيال ")), 2);
        QCOMPARE(FindDrugIndex(QString()), 4); // the first empty slot
        QCOMPARE(FindDrugIndex(QStringLiteral("الاخير")), kCatalogueCapacity);
        // A row numbered past kCatalogueCapacity is dropped, so its name gives 0.
        QCOMPARE(FindDrugIndex(QStringLiteral("خارج")), 0);
        QCOMPARE(FindDrugIndex(QStringLiteral("ا")), 0); // no folding of letter variants
        QVERIFY(!LoadDrugCatalogue(dir.filePath(QStringLiteral("missing.csv"))));
        QVERIFY(LoadDrugCatalogue());
    }
};

RUKNA_TEST_MAIN(TestCatalogue)
#include "test_catalogue.moc"
