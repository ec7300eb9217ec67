/*
 * Builds vCard 3.0 text from a Person and stores each record as its own numbered file in a folder.
 * vCard() escapes every value with escapeValue, folds every property line with folded, and skips
 * empty entries. newPerson shows that text in a dialog and hands the record back only when the
 * dialog answers with index 1. addRecord creates the folder, tries contact-0001.vcf upward through
 * writeNew until a name is free, and keeps the written path in lastFile_.
 */
#include "platform/linux/LinuxAddressBook.h"

#include "platform/Environment.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace morvane {

namespace {

// A property value with the characters vCard gives a meaning escaped.
std::string escapeValue(const std::string& value) {
    std::string out;
    // Example: "a;b\r\nc" becomes "a\;b\nc", with a literal backslash-n, because the CR of a CRLF
    // pair is dropped and only the LF is escaped.
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\\' || c == ';' || c == ',')
            out += std::string("\\") + c;
        else if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n')
            continue; // the "\n" that follows stands for the line break
        else if (c == '\n' || c == '\r')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// Lines longer than 75 octets continue on the next line after a space, never inside a
// UTF-8 sequence.
std::string folded(const std::string& line) {
    std::string out;
    size_t start = 0, limit = 75;
    // The first line may hold 75 octets, and each later one 74 plus its leading space. A 160-octet
    // ASCII line splits as 75, 74 and 11.
    while (line.size() - start > limit) {
        size_t cut = start + limit;
        // Steps back over UTF-8 continuation bytes (10xxxxxx) so that the cut lands on the first
        // byte of a character.
        while (cut > start && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
            --cut;
        out += line.substr(start, cut - start) + "\r\n ";
        start = cut;
        limit = 74; // the leading space counts
    }
    return out + line.substr(start) + "\r\n";
}

// Maps a phone label to vCard TEL types. Any label other than the three matched ones, an empty one
// included, becomes plain VOICE.
std::string telTypes(const std::string& label) {
    if (label == "main")
        return "VOICE,PREF";
    if (label == "mobile")
        return "CELL";
    if (label == "work fax")
        return "WORK,FAX";
    return "VOICE";
}

int writeNew(const fs::path& file, const std::string& bytes) {
    // O_EXCL makes the open fail with EEXIST when the name is taken, and addRecord uses that to
    // move on to the next number.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    size_t off = 0;
    while (off < bytes.size()) {
        ssize_t w = ::write(fd, bytes.data() + off, bytes.size() - off);
        // A write that returns zero leaves errno unset, so EIO is reported instead. The partial
        // file is removed so that no truncated card stays behind.
        if (w <= 0) {
            const int err = errno ? errno : EIO;
            ::close(fd);
            ::unlink(file.c_str());
            return err;
        }
        off += size_t(w);
    }
    // fsync runs before close so that a returned 0 means the bytes reached the disk; a failure
    // here also deletes the file.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const int err = errno;
        ::unlink(file.c_str());
        return err;
    }
    return 0;
}

} // namespace

LinuxAddressBook::LinuxAddressBook(fs::path folder) : folder_(std::move(folder)) {}

std::string LinuxAddressBook::vCard(const Person& p) {
    std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\n";
    auto line = [&card](const std::string& text) { card += folded(text); };
    // N takes the last name with the other four name parts left empty, and FN repeats it.
    line("N:" + escapeValue(p.lastName) + ";;;;");
    line("FN:" + escapeValue(p.lastName));
    if (!p.nickname.empty())
        line("NICKNAME:" + escapeValue(p.nickname));
    if (!p.organization.empty())
        line("ORG:" + escapeValue(p.organization));
    if (!p.jobTitle.empty())
        line("TITLE:" + escapeValue(p.jobTitle));
    // Empty entries of the record (the new-contact screen keeps them) carry nothing.
    for (const auto& tel : p.phones)
        if (!tel.value.empty())
            line("TEL;TYPE=" + telTypes(tel.label) + ":" + escapeValue(tel.value));
    for (const auto& mail : p.emails)
        if (!mail.value.empty())
            line("EMAIL;TYPE=INTERNET" + std::string(mail.label == "home" ? ",HOME" : "") + ":" +
                 escapeValue(mail.value));
    for (const auto& url : p.urls)
        if (!url.value.empty())
            line("URL:" + escapeValue(url.value));
    for (const auto& a : p.addresses) {
        if (a.street.empty() && a.city.empty() && a.state.empty() && a.zip.empty() && a.country.empty())
            continue;
        line("ADR;TYPE=" + std::string(a.label == "home" ? "HOME" : "WORK") + ":;;" + escapeValue(a.street) + ";" +
             escapeValue(a.city) + ";" + escapeValue(a.state) + ";" + escapeValue(a.zip) + ";" +
             escapeValue(a.country));
    }
    // A note holding only a line break counts as empty.
    if (!p.note.empty() && p.note != "\n")
        line("NOTE:" + escapeValue(p.note));
    card += "END:VCARD\r\n";
    return card;
}

void LinuxAddressBook::newPerson(const Person& person, std::function<void(std::optional<Person>)> done) {
    Ui& ui = env().ui();
    ui.present(std::make_shared<NewPersonViewController>(person));
    // The screen is dismissed before done runs. Only index 1 hands the record back; any other
    // index reports std::nullopt.
    ui.alert("新建联系人", vCard(person), std::string("取消"), {"存储"}, [person, done = std::move(done)](int index) {
        env().ui().dismiss();
        if (done)
            done(index == 1 ? std::optional<Person>(person) : std::nullopt);
    });
}

std::string LinuxAddressBook::addRecord(const Person& person) {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec)
        return "cannot create " + folder_.string() + ": " + ec.message();
    const std::string card = vCard(person);
    // The first free number; O_EXCL keeps two saves at once from sharing a name.
    for (int n = 1; n < 1000000; ++n) {
        char name[32];
        // %04d pads to four digits: 7 gives contact-0007.vcf, and 12345 gives contact-12345.vcf.
        std::snprintf(name, sizeof name, "contact-%04d.vcf", n);
        const fs::path file = folder_ / name;
        const int err = writeNew(file, card);
        // A taken name moves on to the next number; any other error ends the save with its
        // message.
        if (err == EEXIST)
            continue;
        if (err != 0)
            return "cannot write " + file.string() + ": " + std::strerror(err);
        lastFile_ = file;
        return "";
    }
    return "the contacts folder " + folder_.string() + " is full";
}

} // namespace morvane
