/*
 * Checks the option tables and TQXOptionData: the tables' names, hints, ranges, keys and groups,
 * and the defaults. It covers how SetValue checks integers against their range and when it calls
 * FOnChange, the save flags, and how expert mode changes the active set and what ToDefaults
 * resets. It also covers loading from and saving to pugixml nodes, and ends with TQXVariant
 * comparison and conversion. Record hooks FOnChange so that each test can compare the exact list
 * of (option, IsSave) notifications.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "base/uQuorixOptions.h"

namespace {

using TEvents = std::vector<std::pair<uint8_t, bool>>;

// Events is captured by reference, so it must outlive every change made to Data.
TEvents& Record(TQXOptionData& Data, TEvents& Events) {
    Data.FOnChange = [&Events](uint8_t Option, bool IsSave) { Events.push_back({Option, IsSave}); };
    return Events;
}

} // namespace

TEST(Options, TablesDescribeEveryOption) {
    const auto& Infos = OptionInfos();
    ASSERT_EQ(Infos.size(), size_t(QXOptionCount));
    EXPECT_EQ(Infos[qxoMaxFileSize].Name, "Max File Size");
    EXPECT_EQ(Infos[qxoMaxFileSize].Hint,
              "Files which size is more than specified value won't\r\nbe scanned. The value is specified in bytes.");
    EXPECT_EQ(Infos[qxoOnlyPrintable].Hint, "When checking the string any printable\r\ncharacters are allowed. "
                                            "Option substitute for\r\n'Char Ranges'.");
    EXPECT_NE(Infos[qxoCsvCellSpaceSplit].Hint.find("90% of 'Max String Length in Cell' value."), std::string::npos);
    EXPECT_NE(Infos[qxoCsvEscSeq].Hint.find("  \\\\ - Backslash (U+005C)."), std::string::npos);
    for (TQXOption Hidden : {qxoMinStrLen, qxoNonPrintableTol, qxoTestScan, qxoExpertMode}) {
        EXPECT_EQ(Infos[Hidden].ValueType, otNone);
        EXPECT_TRUE(Infos[Hidden].Name.empty());
        EXPECT_TRUE(Infos[Hidden].Default.IsEmpty());
    }
    EXPECT_EQ(Infos[qxoStrAlign].Max, 4096u);
    EXPECT_EQ(Infos[qxoStrLenSize].Inc, 2u);
    EXPECT_EQ(Infos[qxoCsvCellStrLen].ValueType, otToDo);
    EXPECT_STREQ(OptionXmlKeys[qxoStrLenWithNull], "StrLenWithNull");
    EXPECT_EQ(OptionGroups()[qxoExpert].Name, "Expert options");
    // GetOption and GetInfo take a group and a position in it: the first scan option is BigEndian,
    // and the second CSV option carries the name "Delimeter" as the table spells it.
    EXPECT_EQ(TQXOptionData::GetOption(qxoScan, 0), qxoBigEndian);
    EXPECT_EQ(TQXOptionData::GetInfo(qxoCsv, 1).Name, "Delimeter");
}

TEST(Options, ExpertSetAndGroupsAreDerived) {
    TQXOptions Expected{qxoEncoding, qxoScanStep, qxoStrLenSize, qxoStrLenInChars,
                        qxoStrLenWithNull, qxoStrAlign, qxoStrAlignIsNull};
    // The expert set holds seven options, but group membership is separate: StrLenWithNull is
    // expert yet in no group, while StrLenInChars belongs to the expert group.
    EXPECT_EQ(ExpertOptions(), Expected);
    EXPECT_EQ(TQXOptionData::GetOptionGroup(qxoStrLenWithNull), QXNoGroup);
    EXPECT_EQ(TQXOptionData::GetOptionGroup(qxoStrLenInChars), qxoExpert);
    EXPECT_EQ(TQXOptionData::GetOptionGroup(qxoTestScan), QXNoGroup);
}

TEST(Options, CreateSetsDefaultsAndLeavesHiddenEmpty) {
    TQXOptionData Data;
    EXPECT_EQ(Data.Int(qxoScanStep), 4);
    EXPECT_EQ(Data.Int(qxoEncoding), 65001);
    EXPECT_EQ(Data.Int(qxoCsvDelim), 9);
    EXPECT_TRUE(Data.Bool(qxoSkipNonLetter));
    EXPECT_TRUE(Data.GetValue(qxoTestScan).IsEmpty());
    EXPECT_FALSE(Data.Bool(qxoExpertMode));
    EXPECT_TRUE(Data.SaveList().IsEmpty());
}

TEST(Options, OutOfRangeIntegerTakesDefaultNotClamped) {
    struct Case { TQXOption Option; int64_t Value; int64_t Stored; };
    // A value outside the range is replaced by the default, not the nearest bound. ScanStep 9
    // stores 4 though 8 is accepted, MaxFileSize 1023 stores 1024000 though 1024 is accepted, and
    // StrAlign 4097 stores 4 though the table's Max is 4096.
    const Case Cases[] = {
        {qxoScanStep, 9, 4}, {qxoScanStep, 0, 4}, {qxoScanStep, 8, 8},
        {qxoMaxFileSize, 1023, 1024000}, {qxoMaxFileSize, 1024, 1024},
        {qxoSearchDepth, -1, 0}, {qxoSearchDepth, 2147483648LL, 0}, {qxoStrAlign, 4097, 4},
    };
    for (const Case& C : Cases) {
        TQXOptionData Data;
        TEvents Events;
        Record(Data, Events);
        Data.SetValue(C.Option, C.Value);
        EXPECT_EQ(Data.Int(C.Option), C.Stored) << OptionXmlKeys[C.Option] << " = " << C.Value;
        // Exactly one notification per SetValue, even when the stored value ends where it began,
        // as ScanStep 9 leaves the default 4.
        EXPECT_EQ(Events, (TEvents{{C.Option, false}})) << "one event, none for the reset";
    }
}

TEST(Options, BooleanEqualityFollowsVariantRules) {
    TQXOptionData Data;
    TEvents Events;
    Record(Data, Events);
    // Variant equality treats true as -1, so writing -1 over the default true is no change and
    // fires nothing. The value 1 is unequal to -1, so it fires once and still reads as true.
    Data.SetValue(qxoSkipNonLetter, -1); // true equals -1
    EXPECT_TRUE(Events.empty());
    Data.SetValue(qxoSkipNonLetter, 1); // 1 differs from -1
    EXPECT_EQ(Events, (TEvents{{qxoSkipNonLetter, false}}));
    EXPECT_TRUE(Data.Bool(qxoSkipNonLetter));
    Data.SetValue(qxoScanStep, 4); // equal to the stored default
    EXPECT_EQ(Events.size(), 1u);
}

TEST(Options, SaveFlagsFireEveryTime) {
    TQXOptionData Data;
    TEvents Events;
    Record(Data, Events);
    // Save flags notify on every call, even when the flag is already set. Replacing the whole list
    // notifies once with QXNoOption and drops BigEndian.
    Data.SetSave(qxoScan, 0, true);
    Data.SetSave(qxoScan, 0, true);
    EXPECT_TRUE(Data.GetSave(qxoScan, 0));
    EXPECT_TRUE(Data.SaveList().Contains(qxoBigEndian));
    Data.SetSaveList(TQXOptions{qxoScanStep});
    EXPECT_EQ(Events, (TEvents{{qxoBigEndian, true}, {qxoBigEndian, true}, {QXNoOption, true}}));
    EXPECT_FALSE(Data.GetSave(qxoScan, 0));
}

TEST(Options, ActiveSetDefaultsAndSaveAllFollowExpertMode) {
    TQXOptionData Data;
    EXPECT_FALSE(Data.GetActiveOptions().Contains(qxoScanStep));
    EXPECT_TRUE(Data.GetActiveOptions().Contains(qxoContainSize));
    EXPECT_FALSE(Data.GetActiveOptions().Contains(qxoTestScan));

    // Without expert mode ScanStep is inactive, so ToDefaults resets SubStrLen to 10 but leaves
    // ScanStep at 2 and the hidden TestScan at true.
    Data.SetValue(qxoScanStep, 2);
    Data.SetValue(qxoSubStrLen, 30);
    Data.SetValue(qxoTestScan, true);
    Data.ToDefaults();
    EXPECT_EQ(Data.Int(qxoScanStep), 2) << "hidden expert option keeps its value";
    EXPECT_EQ(Data.Int(qxoSubStrLen), 10);
    EXPECT_TRUE(Data.Bool(qxoTestScan));

    // SaveAll marks the current active set. Turning expert mode on adds options to that set, so
    // IsAll turns false, and the next ToDefaults also resets ScanStep to 4.
    Data.SaveAll();
    EXPECT_TRUE(Data.IsAll());
    Data.SetValue(qxoExpertMode, true);
    EXPECT_TRUE(Data.GetActiveOptions().Contains(qxoScanStep));
    EXPECT_FALSE(Data.IsAll()) << "the active set grew";
    Data.ToDefaults();
    EXPECT_EQ(Data.Int(qxoScanStep), 4);
}

TEST(Options, LoadFromXmlNode) {
    pugi::xml_document Doc;
    pugi::xml_node Node = Doc.append_child("Preset");
    Node.append_attribute("SubStrLen") = "20";
    Node.append_attribute("BigEndian") = "-1";
    Node.append_attribute("ScanFreq") = "abc";  // not an integer: keeps the current value
    Node.append_attribute("MinStrSize") = "0";  // out of range: default
    Node.append_attribute("Encoding") = "1251";

    TQXOptionData Data;
    Data.SetValue(qxoScanStep, 2);
    Data.SetValue(qxoSearchDepth, 3);
    Data.SetValue(qxoScanFreq, 7);
    TEvents Events;
    // Recording starts after the setup, so only changes made by the load are listed: ScanFreq
    // keeps 7 and fires nothing, and SearchDepth is absent and untouched.
    Record(Data, Events);
    Data.LoadFromXmlNode(Node, true);

    EXPECT_EQ(Data.Int(qxoSubStrLen), 20);
    EXPECT_TRUE(Data.Bool(qxoBigEndian));
    EXPECT_EQ(Data.Int(qxoScanFreq), 7);
    EXPECT_EQ(Data.Int(qxoMinStrSize), 2);
    EXPECT_EQ(Data.Int(qxoEncoding), 1251);
    EXPECT_EQ(Data.Int(qxoScanStep), 4) << "a missing expert option takes its default";
    EXPECT_EQ(Data.Int(qxoSearchDepth), 3) << "a missing other option keeps its value";
    // Every attribute present joins the save list, ScanFreq included, although its text was
    // refused.
    EXPECT_EQ(Data.SaveList(), (TQXOptions{qxoSubStrLen, qxoBigEndian, qxoScanFreq, qxoMinStrSize, qxoEncoding}));
    // One event per changed value, in ordinal order.
    EXPECT_EQ(Events, (TEvents{{qxoSubStrLen, false}, {qxoBigEndian, false}, {qxoMinStrSize, false},
                               {qxoEncoding, false}, {qxoScanStep, false}}));

    // With false, the save list keeps the five entries from the previous load, even though this
    // node has no attributes.
    Data.LoadFromXmlNode(Doc.append_child("Empty"), false);
    EXPECT_FALSE(Data.SaveList().IsEmpty()) << "save list kept without ResetSaveList";
}

TEST(Options, SaveToXmlNode) {
    TQXOptionData Data;
    pugi::xml_document Doc;
    pugi::xml_node Node = Doc.append_child("Preset");
    Node.append_attribute("Other") = "x";
    // With an empty save list and false, nothing is written, and the attribute already on the node
    // is left alone.
    Data.SaveToXmlNode(Node, false);
    EXPECT_EQ(std::distance(Node.attributes_begin(), Node.attributes_end()), 1) << "nothing saved";

    Data.SetValue(qxoBigEndian, true);
    Data.SetSaveList(TQXOptions{qxoBigEndian, qxoSkipNonLetter, qxoTestScan});
    // With false only the save list is written, booleans as -1, so ScanStep, which is not listed,
    // stays absent.
    Data.SaveToXmlNode(Node, false);
    EXPECT_STREQ(Node.attribute("BigEndian").value(), "-1");
    EXPECT_STREQ(Node.attribute("SkipNonLetter").value(), "-1");
    EXPECT_STREQ(Node.attribute("TestScan").value(), "0") << "empty is written as 0";
    EXPECT_FALSE(Node.attribute("ScanStep"));

    // With true every active option is written, defaults included, so CsvEncod and MaxFileSize
    // appear while expert options stay out with expert mode off.
    Data.SaveToXmlNode(Node, true);
    EXPECT_STREQ(Node.attribute("CsvEncod").value(), "1200");
    EXPECT_STREQ(Node.attribute("MaxFileSize").value(), "1024000");
    EXPECT_FALSE(Node.attribute("ScanStep")) << "expert option not active";

    TQXOptionData Copy;
    Copy.LoadFromXmlNode(Node, true);
    // Loading the node back must give the same integers for ordinals 0..qxoContainSize. ScanStep
    // was not written and still matches, because both objects hold its default 4.
    for (int i = 0; i <= qxoContainSize; ++i)
        EXPECT_EQ(Copy.Int(TQXOption(i)), Data.Int(TQXOption(i))) << OptionXmlKeys[i]; // empty reads back as 0
}

TEST(Variant, ComparisonAndConversion) {
    // True equals -1 and not 1; a string equals a number when it reads as that number; an empty
    // variant equals only another empty one. AsInt gives 0 for empty and falls back to its
    // argument for text that is not a number.
    EXPECT_EQ(TQXVariant(true), TQXVariant(-1));
    EXPECT_FALSE(TQXVariant(true) == TQXVariant(1));
    EXPECT_EQ(TQXVariant(false), TQXVariant(0));
    EXPECT_EQ(TQXVariant("12"), TQXVariant(12));
    EXPECT_FALSE(TQXVariant("a") == TQXVariant(0));
    EXPECT_FALSE(TQXVariant() == TQXVariant(0));
    EXPECT_EQ(TQXVariant(), TQXVariant());
    EXPECT_EQ(TQXVariant().AsInt(), 0);
    EXPECT_EQ(TQXVariant("x").AsInt(5), 5);
    EXPECT_TRUE(TQXVariant("True").AsBool());
    EXPECT_TRUE(TQXVariant(2).AsBool());
    EXPECT_EQ(TQXVariant(false).AsString(), "False");
}

// An option of our own beyond the original table: listed with the CSV export options, stored
// under its own key, and absent from configurations written before it existed.
TEST(Options, QuoteTextsIsAnExportOptionThatOlderConfigurationsLack) {
    const TQXOptionInfo& Info = OptionInfos()[qxoCsvQuoteTexts];
    EXPECT_EQ(Info.Name, "Quote Texts");
    EXPECT_EQ(Info.ValueType, otBool);
    EXPECT_EQ(TQXOptionData::GetOptionGroup(qxoCsvQuoteTexts), qxoCsvExport);
    EXPECT_STREQ(OptionXmlKeys[qxoCsvQuoteTexts], "CsvQuoteTexts");

    TQXOptionData Data;
    EXPECT_FALSE(Data.Bool(qxoCsvQuoteTexts)) << "off by default";
    EXPECT_TRUE(Data.GetActiveOptions().Contains(qxoCsvQuoteTexts));

    pugi::xml_document Doc;
    pugi::xml_node Old = Doc.append_child("Preset");
    Old.append_attribute("CsvEscSeq") = "-1"; // a preset stored before the option existed
    // The preset lacks CsvQuoteTexts, so the option keeps its default false and stays out of the
    // save list, while the attribute that is present is read.
    Data.LoadFromXmlNode(Old, true);
    EXPECT_FALSE(Data.Bool(qxoCsvQuoteTexts));
    EXPECT_TRUE(Data.Bool(qxoCsvEscSeq));
    EXPECT_FALSE(Data.SaveList().Contains(qxoCsvQuoteTexts));

    Data.SetValue(qxoCsvQuoteTexts, true);
    pugi::xml_node New = Doc.append_child("Preset");
    // Saving with true writes the new key as -1, and loading it back restores the value and adds
    // it to the save list.
    Data.SaveToXmlNode(New, true);
    EXPECT_STREQ(New.attribute("CsvQuoteTexts").value(), "-1");
    TQXOptionData Loaded;
    Loaded.LoadFromXmlNode(New, true);
    EXPECT_TRUE(Loaded.Bool(qxoCsvQuoteTexts));
    EXPECT_TRUE(Loaded.SaveList().Contains(qxoCsvQuoteTexts));
}
