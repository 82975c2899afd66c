// sprite::GameCanvas3: loading the description on the loader thread, and the counted tables.
#include "sprite/GameCanvas3.h"

#include "io/ByteArrayInputStream.h"
#include "io/FileInputStream.h"
#include "io/StreamTokenizer.h"
#include "lang/Exception.h"
#include "lang/ObjectLock.h"
#include "platform/user/user.h"
#include "sprite/DataLoader.h"
#include "sprite/SpriteBase.h"
#include "util/Vector.h"
#include "window/ImageWinDX.h"
#include "window/PictureBatch.h"

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

namespace sprite {

namespace {

// The elements shared with another holder, each with a reference of this array's owner.
void copySharing(lang::StringArray* target, const lang::StringArray& source) {
    lang::releaseElements(target);
    *target = source;
    for (int i = 0; i < target->length; i++) {
        if (target->data[i] != nullptr)
            target->data[i]->addRef();
    }
}

// Up to count tokens as texts, fewer when the file ends first.
void readStringTable(io::StreamTokenizer& tokens, lang::StringArray* table) {
    std::vector<lang::String> texts;
    int count =
        tokens.nextToken() == io::StreamTokenizer::TT_NUMBER ? io::wrapToInt32(tokens.m_number) : 0;
    for (int i = 0; i < count; i++) {
        int type = tokens.nextToken();
        if (type == io::StreamTokenizer::TT_EOF)
            break;
        texts.push_back(type == io::StreamTokenizer::TT_NUMBER ? tokens.toString()
                                                               : tokens.m_tokenText);
    }
    lang::releaseElements(table);
    table->resize(int(texts.size()));
    for (int i = 0; i < table->length; i++)
        table->data[i] = new lang::String(texts[i]);
}

void readIntTable(io::StreamTokenizer& tokens, lang::IntArray* table) {
    std::vector<int> values;
    int count =
        tokens.nextToken() == io::StreamTokenizer::TT_NUMBER ? io::wrapToInt32(tokens.m_number) : 0;
    for (int i = 0; i < count; i++) {
        int type = tokens.nextToken();
        if (type == io::StreamTokenizer::TT_EOF)
            break;
        values.push_back(type == io::StreamTokenizer::TT_NUMBER ? io::wrapToInt32(tokens.m_number)
                                                                : 0);
    }
    table->resize(int(values.size()));
    for (int i = 0; i < table->length; i++)
        table->data[i] = values[i];
}

} // namespace

bool GameCanvas3::load() {
    auto* loader = new DataLoader(name, this, owner);
    // Decoded one after the other as the descriptions are read, the top level's pictures took
    // most of this thread's time: they are only sized there (where the stage lets pictures be
    // sized only), and decoded below, together, on a few threads.
    loader->sizeTopLevelPictures = true;
    bool ok = false;
    try {
        descriptionCount = loader->countDescription(descriptionPath);
        ok = loader->loadDescription(descriptionPath);
    } catch (lang::Exception* e) {
        lang::String message = e->toString();
        e->release();
        MessageBoxA(nullptr, message.getBytes(), "Error", MB_OK);
        ok = false;
    }
    if (ok) {
        {
            ObjectLock guard(this);
            copySharing(&strings, loader->strings);
            data = loader->data;
            loader->sprites->addRef();
            lang::safeRelease(sprites);
            sprites = loader->sprites;
            loader->names->addRef();
            lang::safeRelease(names);
            names = loader->names;
            takeSounds(loader->sounds);
        }
        loaded(loader);
        loadShownPictures(loader);
    }
    loader->release();
    return ok;
}

void GameCanvas3::loadShownPictures(DataLoader* loader) {
    // Decoding is most of a picture's cost and each decodes alone; past a few threads the
    // archive's reads, which take turns, are what is waited for.
    const int most = 4;
    int threads = std::max(1, std::min(most, int(std::thread::hardware_concurrency())));
    window::PictureBatch batch;
    // The top level's own pictures, shown or not, are decoded by the end of the loading as they
    // always were (a later screen finds them ready), and are placed in the atlas when first drawn.
    std::set<window::ImageBase*> topLevel;
    if (loader) {
        util::Hashtable::HTEnum* named = loader->images.elements();
        while (named->hasMoreElements())
            if (auto* picture = static_cast<window::ImageBase*>(named->nextElement())) {
                topLevel.insert(picture);
                picture->load();
            }
        named->release();
    }
    {
        ObjectLock listGuard(sprites);
        for (int i = 0; i < sprites->size(); ++i)
            static_cast<SpriteBase*>(sprites->elementAtUnchecked(i))->loadShownImages();
    }
    batch.decode(threads);
    for (window::ImageBase* picture : batch.pictures())
        if (!topLevel.count(picture))
            window::ImageWinDX::expectFirstDraw(picture);
    bookingDue = true;
}

SpriteBase* GameCanvas3::createSprite(lang::String, lang::ObjectArray*, lang::IntArray*,
                                      DataLoader*) {
    return nullptr;
}

void GameCanvas3::loaded(DataLoader*) {
    dataReady = true;
    repaint = true;
}

void GameCanvas3::loadTables(lang::String directory) {
    dataReady = false;
    io::InputStream* stream = nullptr;
    try {
        if (descriptionPath.startsWith("+"))
            stream = new io::ByteArrayInputStream(descriptionPath);
        else
            stream = new io::FileInputStream(descriptionPath, directory);
        io::StreamTokenizer tokens(stream);
        tokens.eolIsSignificant(false);
        tokens.commentChar(';');
        tokens.quoteChar('"');
        tokens.parseNumbers();
        readStringTable(tokens, &firstStringTable);
        readStringTable(tokens, &secondStringTable);
        readIntTable(tokens, &data);
        readStringTable(tokens, &strings);
    } catch (lang::Exception* e) {
        lang::String message = e->toString();
        e->release();
        MessageBoxA(nullptr, message.getBytes(), "Tallowick Error", MB_OK);
    }
    lang::safeRelease(stream);
}

lang::StringArray* GameCanvas3::getSecondStringTable() {
    return &secondStringTable;
}

lang::StringArray* GameCanvas3::getFirstStringTable() {
    return &firstStringTable;
}

} // namespace sprite
