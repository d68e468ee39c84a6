// Whether "profils.xml" was read whole: every non-blank part of it is one
// that the reader takes in, the XML declaration, one root element and
// "profil" elements that became profiles with nothing left out; not a comment. Only such
// a file may give way to the written form of its profiles; in any other, the
// write-back would lose what the reader passed over.
#pragma once

#include <string>

#include "xml/XmlScanner.h"

class ProfilesFileForm {
public:
    // Every part of the text in order; `exactProfile` tells, for a "profil"
    // tag, whether each of its attributes became a field as it was meant.
    void Meet(const xml::Part& part, bool exactProfile);
    // After the last part.
    bool FullyUnderstood() const { return understood_ && !rootOpen_; }

private:
    void MeetOtherElement(const xml::Part& part);

    bool understood_ = true;
    bool declarationAllowed_ = true;
    bool elementSeen_ = false;
    bool rootOpen_ = false;
    bool rootClosed_ = false;
    std::string root_;
};
