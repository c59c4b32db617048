// The XML document on arbitrary bytes. Bit 0 of the first byte keeps whitespace-only text. A
// document that loads is saved (a missing declaration added, as opening a file does); the saved
// text must load again, and without kept whitespace saving it again must give the same text.
// The rest of the input is also pasted as element content, as the clipboard does.
#include <sstream>

#include "FuzzUtil.h"
#include "config/uXml.h"

using namespace QXFuzz;

namespace {

std::string Saved(TXmlDoc& Doc) {
    std::ostringstream Out;
    Doc.Save(Out);
    return Out.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    TFuzzInput Input(Data, Size);
    const bool Preserve = (Input.Byte() & 1) != 0;
    const std::string Bytes(Input.Rest());

    // Pasted XML: a parse error keeps what was parsed before it.
    (void)NewXmlElement("Paste", Bytes);

    TXmlDoc Doc(Preserve);
    std::istringstream In(Bytes);
    try {
        Doc.Load(In);
    } catch (const EXmlError&) {
        if (Doc.Root() || Doc.Document().first_child()) Fail("a document that failed to load kept nodes");
        return 0;
    }
    if (!Doc.Declaration()) Doc.Document().prepend_child(pugi::node_declaration).set_name("xml");
    (void)FindPath(Doc.Document(), "Config\\Filters");

    const std::string First = Saved(Doc);
    TXmlDoc Again(Preserve);
    std::istringstream Back(First);
    try {
        Again.Load(Back);
    } catch (const EXmlError& E) {
        Fail(std::string("the saved document does not load: ") + E.what() + "\n" + First);
    }
    const std::string Second = Saved(Again);
    if (!Preserve && Second != First) Fail("saving a reloaded document changed it:\n" + First + "\n---\n" + Second);
    return 0;
}
