#pragma once
// Backups of the card images about to be written: five backup slots, released
// once a write has completed, and five verify OK slots that keep the last
// images restored onto a card. The images are raw 207-byte files under
// "<store>/card/", the thirty values of the index a data-only Lua record
// "<store>/cardbackup.lua". Every file is written atomically; an image or an
// index that is damaged or not ours is refused with a message on the error
// stream and never costs the other backups. A backup counts as made only once
// its image and the index naming it are both on disk; every failed write is
// counted and reported.
#include "main/card/clK3V9Card.h"
#include "main/util/text/teBound.h"

#include <string>

struct stCardBackupPimpl {
    using tdPriority = teBound<int, 0, 5, 0, 5>;
    using tdDate = teBound<unsigned long, 0ul, 999999ul, 0ul, 999999ul>;
    using tdTime = teBound<unsigned long, 0ul, 9999ul, 0ul, 9999ul>;

    tdPriority Priority[5];
    tdDate Date[5];
    tdTime Time[5];
    tdPriority VPriority[5];
    tdDate VDate[5];
    tdTime VTime[5];

    template <class Archive> void apply(Archive& ar) {
        auto block = [&](const char* comment, auto* values, const char* key) {
            ar(std::string(comment));
            for (int i = 0; i < 5; ++i)
                ar(values[i], key + std::to_string(i));
            ar(std::string());
        };
        block("-- CARD BACKUP PRIORITY", Priority, "Priority");
        block("-- CARD BACKUP DATE", Date, "Date");
        block("-- CARD BACKUP TIME", Time, "Time");
        block("-- CARD VERIFY OK PRIORITY", VPriority, "VPriority");
        block("-- CARD VERIFY OK  DATE", VDate, "VDate");
        block("-- CARD VERIFY OK TIME", VTime, "VTime");
    }
};

class clCardBackup {
public:
    static void create();
    static clCardBackup* getInstance() { return m_this; }
    static void destroy();

    void save();
    int createData(clK3V9Card& card);
    int createData() const;
    void createData(int slot);
    int createVData(int slot);
    bool destroyData(int slot);
    void allClear();
    bool readData(int slot, clK3V9Card* card) const;
    bool readVData(int slot, clK3V9Card* card) const;
    int getPriority(int slot) const;
    int getNumber(int priority) const;
    int getVNumber(int priority) const;
    bool getDate(int slot, int* y, int* mo, int* d, int* h, int* mi) const;
    bool getVDate(int slot, int* y, int* mo, int* d, int* h, int* mi) const;
    bool setDate(int slot, int y, int mo, int d, int h, int mi);
    bool setVDate(int slot, int y, int mo, int d, int h, int mi);

    // File names (under the store root).
    static std::string indexPath();
    static std::string imagePath(int slot);
    static std::string verifyPath(int slot);
    static std::string temporaryPath();

    stCardBackupPimpl* m_pimpl;
    static inline clCardBackup* m_this = nullptr;

    ~clCardBackup();

private:
    clCardBackup();
    void load();
    bool rebuildFromImages();
    // Writes the index; a failure is counted and reported, and returns false.
    bool writeIndex();
};
