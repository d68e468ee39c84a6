// Encoding profiles, the file "profils.xml" and the stream-output chain of a profile.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

class TVMOProfil {
public:
    std::string nom, enc, vcodec, acodec, adeb, vdeb, acan, fps, zoom, st, exfic, expar;

    // The engine option "sout=#..." that records into the placeholder "%FICHIER%".
    std::string BuildSoutChain() const;
    // The profile as one line of the written form, without the line end.
    std::string ToXmlLine() const;
};

class TVMOListeProfils {
public:
    static const char* const DefaultSoutChain;

    std::vector<std::unique_ptr<TVMOProfil>> Profils;
    std::string FileName;

    void Clear();
    void Delete(size_t index);
    TVMOProfil* FindProfil(const std::string& name) const;
    std::string GetSoutChain(const std::string& name) const;

    // Replaces the list by the profiles read from the file; reports nothing.
    void LoadFromFile(const std::string& path);
    // Raises vcl::EFCreateError when the file cannot be written.
    void SaveToFile(const std::string& path) const;
    // Writes the list back to the file it was loaded from, unless that would
    // lose data: the load could not read the file or did not understand all of
    // it, or another program changed it since. Nothing is written either when
    // the file already holds the written form. Returns whether it wrote;
    // raises EFCreateError when the write fails.
    bool Save() const;

    // The profile lines, each followed by CR LF.
    std::string WrittenForm() const;
    // Replaces the list by the profiles found in a text by the reading rules;
    // a text in UTF-16 with its byte-order mark is read as UTF-8 would be.
    void LoadFromText(const std::string& text);
    // Whether the last text read held nothing but what the written form keeps
    // (see ProfilesFileForm.h).
    bool FullyUnderstood() const { return fullyUnderstood_; }

private:
    // What the load read, to notice a change by another program; empty when it could not read.
    std::optional<std::string> loadedContent_;
    bool fullyUnderstood_ = false;
};
