// sprite::DataLoader: opening files, the two passes over the sections and the sprite entries.
#include "sprite/DataLoader.h"

#include "io/ByteArrayInputStream.h"
#include "io/FileInputStream.h"
#include "io/StreamTokenizer.h"
#include "lang/Class.h"
#include "lang/Exception.h"
#include "lang/ItemReport.h"
#include "lang/ResourceFile.h"
#include "platform/kernel/kernel.h"
#include "platform/user/user.h"
#include "sound/AudioClip.h"
#include "sprite/FancyContainer.h"
#include "sprite/GameCanvas3.h"
#include "window/ImageArray.h"
#include "window/ImageBase.h"

#include <vector>

namespace sprite {

// What one pass does: counting adds units up, loading makes things and keeps the path for boxes.
struct DataLoader::Pass {
    // Both passes parse the same tokens with the same readers; this flag decides whether a reader
    // also makes the things it meets.
    bool counting;
    // Only countDescription hands this on; what the loading pass adds to it is dropped.
    int count;
    lang::String path;
};

namespace {

// Quoted text that starts with "<" counts too, because nextText reports only whether a token was a
// number. Callers rule out numbers first.
bool isSectionWord(const lang::String& text) {
    return text.startsWith("<");
}

// OutputDebugStringA adds no line end of its own, so it is appended here.
void debugLine(const lang::String& text) {
    OutputDebugStringA((text + "\n").getBytes());
}

} // namespace

// The sprite list and name table stay null until loadDescription makes them, so a loader that only
// counts has neither. Depth 0 marks the outermost loader.
DataLoader::DataLoader(lang::String loaderName, lang::Object* stage, lang::Object* stageOwner)
    : canvas(stage), owner(stageOwner), name(loaderName), streams(new util::Hashtable()),
      sprites(nullptr), names(nullptr), m_parent(nullptr), m_depth(0) {
    if (canvas != nullptr)
        canvas->addRef();
    if (owner != nullptr)
        owner->addRef();
}

// Delegating makes a fresh stream table first, which is then swapped for the parent's. The parent
// itself is not held by a reference, so m_parent is good only while the parent lives.
DataLoader::DataLoader(DataLoader* parent)
    : DataLoader(parent->name, parent->canvas, parent->owner) {
    streams->release();
    streams = parent->streams;
    streams->addRef();
    m_parent = parent;
    m_depth = parent->m_depth + 1;
}

// The arrays hold plain pointers with one reference per element, so their elements are released by
// hand. The sprite list and name table may still be null here.
DataLoader::~DataLoader() {
    lang::releaseElements(&strings);
    lang::releaseElements(&sounds);
    if (sprites != nullptr)
        sprites->release();
    if (names != nullptr)
        names->release();
    streams->release();
    if (canvas != nullptr)
        canvas->release();
    if (owner != nullptr)
        owner->release();
}

bool DataLoader::isInstanceOf(const char* className) const {
    return lstrcmpA(className, "DataLoader") == 0 || lang::Object::isInstanceOf(className);
}

// Walks the whole file without keeping what it describes. Two images, one sound and one plain
// sprite give 2 + 1 + 1 = 4. Unlike loadDescription it catches no exception.
int DataLoader::countDescription(const lang::String& path) {
    Pass pass{true, 0, path};
    if (!runPass(path, pass))
        return 0;
    return pass.count;
}

// Each call starts with a new sprite list and name table, while images and opened streams carry
// over from earlier calls. After an exception, the sprites made up to that point are still in the
// list.
bool DataLoader::loadDescription(const lang::String& path) {
    if (sprites != nullptr)
        sprites->release();
    if (names != nullptr)
        names->release();
    sprites = new util::Vector();
    names = new util::Hashtable();
    Pass pass{false, 0, path};
    try {
        return runPass(path, pass);
    } catch (lang::Exception* e) {
        // Exceptions travel as counted pointers, so the text is copied out before the reference is
        // given back.
        lang::String message = e->toString();
        e->release();
        MessageBoxA(nullptr, message.getBytes(), "Error", MB_OK);
        return false;
    }
}

// The caller receives one reference in both cases, from addRef for a cached stream or from
// creation for a new one; the cache keeps its own.
io::InputStream* DataLoader::openStream(const lang::String& path) {
    if (auto* cached = static_cast<io::InputStream*>(streams->get(&path))) {
        // Counting has usually read the stream to its end already, so it is rewound before the
        // next pass.
        cached->reset();
        cached->addRef();
        return cached;
    }
    io::InputStream* stream = nullptr;
    if (path.startsWith("+")) {
        lang::ResourceFile* root = lang::ResourceFile::getRoot();
        // "+menu" is looked up as "menu". The item is fetched only to learn that it exists; the
        // stream below is opened from the full path.
        lang::ResourceItem* item =
            root != nullptr ? root->getItem(path.substring(1), true) : nullptr;
        if (item == nullptr) {
            lang::reportItemOnce("DataLoader", "description", path, "is missing");
            return nullptr;
        }
        item->release();
        stream = new io::ByteArrayInputStream(path);
    } else {
        // The constructor reports a failed open by throwing. That becomes a null stream here, so a
        // missing file ends the pass without an error box.
        try {
            stream = new io::FileInputStream(path, name);
        } catch (lang::Exception* e) {
            e->release();
            lang::reportItemOnce("DataLoader", "description", path, "is missing or unreadable");
            return nullptr;
        }
    }
    streams->put(path, stream);
    return stream;
}

// At the end of the file *text and *number keep their old values, so callers must look at the
// answer first.
bool DataLoader::nextText(io::StreamTokenizer& tokens, lang::String* text, bool* number) {
    int type = tokens.nextToken();
    if (type == io::StreamTokenizer::TT_EOF)
        return false;
    *number = type == io::StreamTokenizer::TT_NUMBER;
    *text = *number ? tokens.toString() : tokens.m_tokenText;
    return true;
}

// Finds section words and passes control to their readers. A reader leaves the token that stopped
// it in word, so the loop dispatches on it without reading again. Words before the first section
// are skipped.
bool DataLoader::runPass(const lang::String& path, Pass& pass) {
    io::InputStream* stream = openStream(path);
    if (stream == nullptr)
        return false;
    // The path is set for nestingAllowed, which compares it with each nested file about to be
    // read.
    lang::String outerPath = m_currentPath;
    m_currentPath = path;
    io::StreamTokenizer tokens(stream);
    // The cache still holds the stream, so giving up this call's reference does not end it.
    stream->release();
    // Line ends carry no meaning: an entry may run over several lines, and only its token types
    // show where it ends.
    tokens.eolIsSignificant(false);
    tokens.commentChar(';');
    tokens.quoteChar('"');
    tokens.parseNumbers();
    tokens.ordinaryChars('>', '>');
    tokens.ordinaryChars('<', '<');
    // A destructor puts the old path back, so an exception from a section reader restores it as
    // well.
    struct Restore {
        lang::String& target;
        lang::String value;
        ~Restore() { target = value; }
    } restore{m_currentPath, outerPath};

    lang::String word;
    bool number = false;
    bool more = nextText(tokens, &word, &number);
    while (more) {
        if (number || !isSectionWord(word)) {
            more = nextText(tokens, &word, &number);
        } else if (word.equals("<end>")) {
            break;
        } else if (word.equals("<images>")) {
            more = readImages(tokens, pass, &word);
        } else if (word.equals("<sounds>")) {
            more = readSounds(tokens, pass, &word);
        } else if (word.equals("<data>")) {
            more = readData(tokens, pass, &word);
        } else if (word.equals("<strings>")) {
            more = readStrings(tokens, pass, &word);
        } else if (word.equals("<sprites>")) {
            more = readSprites(tokens, pass, &word);
        } else {
            // Only the unknown heading is passed over here; the words below it then fall to the
            // first branch until the next section word.
            more = nextText(tokens, &word, &number);
        }
    }
    // A file that simply stops without "<end>" counts as read.
    return true;
}

// Entries are pairs of key and file name, except that a key ending in ".bin" stands alone and
// names a pack.
bool DataLoader::readImages(io::StreamTokenizer& tokens, Pass& pass, lang::String* next) {
    lang::String key;
    bool number = false;
    while (nextText(tokens, &key, &number)) {
        if (!number && isSectionWord(key)) {
            *next = key;
            return true;
        }
        if (key.endsWith(".bin")) {
            // A pack is one unit however many pictures it holds, since counting does not open it.
            pass.count++;
            if (!pass.counting)
                loadImagePack(key);
            continue;
        }
        lang::String file;
        if (!nextText(tokens, &file, &number))
            return false;
        // The section word was read in place of a file name. Handing it on keeps that section from
        // being lost; the lone key makes no image and is not counted.
        if (!number && isSectionWord(file)) {
            debugLine("DataLoader: image " + key + " in " + pass.path + " has no file name");
            *next = file;
            return true;
        }
        pass.count++;
        if (pass.counting)
            continue;
        window::ImageBase* image = makeImage(file);
        // The table takes its own reference, so the one from makeImage is given back.
        images.put(key, image);
        image->release();
        advanceProgress();
    }
    return false;
}

bool DataLoader::readSounds(io::StreamTokenizer& tokens, Pass& pass, lang::String* next) {
    // A later section replaces the clips of an earlier one.
    std::vector<window::AudioClip*> clips;
    lang::String token;
    bool number = false;
    bool more = false;
    while (nextText(tokens, &token, &number)) {
        if (!number && isSectionWord(token)) {
            *next = token;
            more = true;
            break;
        }
        // Tokens of one or two characters are passed over in both passes, so they neither count
        // nor become clips.
        if (token.length() <= 2)
            continue;
        pass.count++;
        if (pass.counting)
            continue;
        clips.push_back(makeClip(token));
        advanceProgress();
    }
    // This also runs when the file ends inside the section. A section without clips leaves the
    // array empty.
    if (!pass.counting) {
        lang::releaseElements(&sounds);
        sounds.resize(int(clips.size()));
        // Each clip's reference from makeClip moves into the array, so there is no addRef or
        // release here.
        for (size_t i = 0; i < clips.size(); i++)
            sounds.data[i] = clips[i];
    }
    return more;
}

// "*wind.wav" becomes a stream with source "wind.wav"; without the star it is a sample.
window::AudioClip* DataLoader::makeClip(const lang::String& token) const {
    bool stream = token.startsWith("*");
    lang::String source = stream ? token.substring(1) : token;
    int kind = stream ? window::AudioClip::STREAM : window::AudioClip::SAMPLE;
    // Tested after the star, so a module ending wins: "*tune.xm" is a song, not a stream.
    if (source.endsWith(".s3m") || source.endsWith(".mod") || source.endsWith(".xm"))
        kind = window::AudioClip::SONG;
    auto* clip = new window::AudioClip();
    clip->setSource(sourcePath(source), kind);
    return clip;
}

// Reads tokens directly instead of through nextText because it needs their numeric value, not
// their text.
bool DataLoader::readData(io::StreamTokenizer& tokens, Pass& pass, lang::String* next) {
    std::vector<int> numbers;
    bool more = true;
    while (true) {
        int type = tokens.nextToken();
        if (type == io::StreamTokenizer::TT_EOF) {
            more = false;
            break;
        }
        // Whatever word ends the numbers goes back to runPass, which skips it if it is no section
        // word.
        if (type != io::StreamTokenizer::TT_NUMBER) {
            *next = tokens.m_tokenText;
            break;
        }
        // Tested before storing, so 500 numbers are kept and the 501st ends the section.
        if (int(numbers.size()) == MaxDataNumbers) {
            // The numbers past the limit are read on as tokens outside any section.
            *next = tokens.toString();
            break;
        }
        numbers.push_back(io::wrapToInt32(tokens.m_number));
    }
    // A later section replaces the numbers of an earlier one, even when it holds none.
    if (!pass.counting) {
        data.resize(int(numbers.size()));
        for (int i = 0; i < data.length; i++)
            data.data[i] = numbers[i];
    }
    return more;
}

// Numbers are taken as strings too, in their text form. Texts are gathered first because the array
// needs its final size, and a later section replaces an earlier one.
bool DataLoader::readStrings(io::StreamTokenizer& tokens, Pass& pass, lang::String* next) {
    std::vector<lang::String> texts;
    lang::String token;
    bool number = false;
    bool more = false;
    while (nextText(tokens, &token, &number)) {
        if (!number && isSectionWord(token)) {
            *next = token;
            more = true;
            break;
        }
        texts.push_back(token);
    }
    if (!pass.counting) {
        lang::releaseElements(&strings);
        strings.resize(int(texts.size()));
        for (int i = 0; i < strings.length; i++)
            strings.data[i] = new lang::String(texts[i]);
    }
    return more;
}

// An entry is a name, a class, image keys and then numbers: "ok ButtonSprite up down 10 20" gives
// two images and the values 10 and 20. The first word after the numbers begins the next entry, so
// an unquoted name made of digits would be taken as one more number.
bool DataLoader::readSprites(io::StreamTokenizer& tokens, Pass& pass, lang::String* next) {
    lang::String spriteName;
    bool number = false;
    while (nextText(tokens, &spriteName, &number)) {
        if (!number && isSectionWord(spriteName)) {
            *next = spriteName;
            return true;
        }
        lang::String className;
        if (!nextText(tokens, &className, &number))
            return false;
        window::ImageArray entryImages;
        std::vector<int> values;
        bool more = true;
        bool sectionEnded = false;
        // Images up to the first number; then the numbers up to the next token.
        while (true) {
            int type = tokens.nextToken();
            if (type == io::StreamTokenizer::TT_EOF) {
                more = false;
                break;
            }
            if (type == io::StreamTokenizer::TT_NUMBER) {
                values.push_back(io::wrapToInt32(tokens.m_number));
                continue;
            }
            if (!values.empty()) {
                // This word belongs to the next entry or section, so it is put back for the outer
                // loop to read as a name.
                tokens.pushBack();
                break;
            }
            lang::String key = tokens.m_tokenText;
            if (isSectionWord(key)) {
                // An entry without numbers would take the next section for its images.
                debugLine("DataLoader: entry " + spriteName + " in " + pass.path +
                          " has no numbers before " + key);
                *next = key;
                sectionEnded = true;
                break;
            }
            if (pass.counting)
                continue;
            int at = entryImages.length;
            entryImages.resize(at + 1);
            // Only an empty quoted string reads as an empty word: a null image.
            entryImages.data[at] = key.isEmpty() ? nullptr : entryImage(key);
        }
        lang::IntArray numbers(int(values.size()));
        for (int i = 0; i < numbers.length; i++)
            numbers.data[i] = values[i];
        // Added before the end conditions are looked at, so the last entry of a section or file is
        // not lost.
        addSprite(spriteName, className, &entryImages, &numbers, pass);
        if (sectionEnded)
            return true;
        if (!more)
            return false;
    }
    return false;
}

// The class word may carry a nested file: "DialogSprite:+menu" splits into "DialogSprite" and
// "+menu". Only the first colon splits, so the path may contain colons itself.
void DataLoader::addSprite(const lang::String& spriteName, const lang::String& className,
                           window::ImageArray* entryImages, lang::IntArray* numbers, Pass& pass) {
    int colon = className.indexOf(':');
    lang::String nestedPath = colon >= 0 ? className.substring(colon + 1) : lang::String("");
    if (pass.counting) {
        pass.count +=
            1 + countNested(colon >= 0 ? className.substring(0, colon) : className, nestedPath);
        return;
    }
    SpriteBase* created = nullptr;
    // The stage is asked first and gets the undivided class word along with this loader. Creation
    // by class name is only the second choice.
    if (canvas != nullptr && canvas->isInstanceOf("GameCanvas3"))
        created =
            static_cast<GameCanvas3*>(canvas)->createSprite(className, entryImages, numbers, this);
    if (created == nullptr)
        created = createByClassName(className, entryImages, numbers);
    // An entry that neither way can make is left out of the list and does not move the progress.
    if (created == nullptr)
        return;
    advanceProgress();
    sprites->addElement(created);
    if (!spriteName.isEmpty()) {
        // A dialog's buttons report their own names, so each sprite carries its entry's name.
        created->setName(spriteName);
        // Both sprites stay in the list after the message; from then on the name leads to the
        // later one.
        if (names->get(&spriteName) != nullptr) {
            lang::String caption = "Duplicate name in " + pass.path;
            MessageBoxA(nullptr, spriteName.getBytes(), caption.getBytes(), MB_OK);
        }
        names->put(spriteName, created);
    }
    // The list, and the name table if the entry is named, hold their own references by now.
    created->release();
}

// Makes an empty object from its class name and then fills it through init. An unknown class, an
// object that is no sprite or a refused init gives null, with the object released.
SpriteBase* DataLoader::createByClassName(const lang::String& className,
                                          window::ImageArray* entryImages,
                                          lang::IntArray* numbers) {
    int colon = className.indexOf(':');
    lang::String plainName = colon >= 0 ? className.substring(0, colon) : className;
    lang::String nestedPath = colon >= 0 ? className.substring(colon + 1) : lang::String("");
    lang::Class* type = lang::Class::forName(plainName);
    if (type == nullptr)
        return nullptr;
    lang::Object* object = type->newInstance();
    if (object == nullptr)
        return nullptr;
    if (!object->isInstanceOf("SpriteBase")) {
        object->release();
        return nullptr;
    }
    auto* created = static_cast<SpriteBase*>(object);
    if (!created->init(entryImages, numbers)) {
        created->release();
        return nullptr;
    }
    // A nested path is followed only for containers; on other classes it has no effect.
    if (created->isInstanceOf("FancyContainer") && !nestedPath.isEmpty())
        loadChildren(created, nestedPath);
    return created;
}

// Reads the nested file with a loader of its own and moves the resulting sprites into the
// container. If that load fails, the container gets none of them, not even those already made.
void DataLoader::loadChildren(SpriteBase* container, const lang::String& nestedPath) {
    if (!nestingAllowed(nestedPath))
        return;
    auto* nested = new DataLoader(this);
    // Pictures made while the depth is raised are only sized. The depth is shared by all loaders,
    // so each way out, the rethrow included, must lower it again.
    bool hidden = !container->isVisible();
    if (hidden)
        window::ImageBase::loadingDepth++;
    bool ok = false;
    try {
        ok = nested->loadDescription(nestedPath);
    } catch (...) {
        if (hidden)
            window::ImageBase::loadingDepth--;
        nested->release();
        throw;
    }
    if (hidden)
        window::ImageBase::loadingDepth--;
    if (ok) {
        // The cast rests on the FancyContainer test in createByClassName.
        auto* box = static_cast<FancyContainer*>(container);
        for (int i = 0; i < nested->sprites->size(); i++)
            box->add(static_cast<SpriteBase*>(nested->sprites->elementAt(i)));
        // Must come before the loader is released, since DialogSprite takes its name table from
        // it.
        box->childrenLoaded(nested);
    }
    nested->release();
}

// Counts what a container's nested file would add. Without a stage there is no progress to
// measure, so the answer is 0.
int DataLoader::countNested(const lang::String& className, const lang::String& nestedPath) {
    if (nestedPath.isEmpty() || canvas == nullptr)
        return 0;
    lang::Class* type = lang::Class::forName(className);
    if (type == nullptr)
        return 0;
    // Whether a class is a container can only be asked of an object, so one is made for the
    // question and dropped.
    lang::Object* probe = type->newInstance();
    bool container = probe != nullptr && probe->isInstanceOf("FancyContainer");
    if (probe != nullptr)
        probe->release();
    // Counting applies the same guard as loading; without it a file that names itself would
    // recurse without end.
    if (!container || !nestingAllowed(nestedPath))
        return 0;
    auto* nested = new DataLoader(this);
    int count = nested->countDescription(nestedPath);
    nested->release();
    return count;
}

bool DataLoader::nestingAllowed(const lang::String& path) {
    // A loader at depth 15 may still open a file at depth 16; one at depth 16 is refused, as 17
    // exceeds the limit.
    if (m_depth + 1 > MaxNesting) {
        debugLine("DataLoader: " + path + " is nested too deep");
        return false;
    }
    // Walks from this loader to the outermost one. If A names B and B names A, the second A is
    // found here. Paths are compared as written.
    for (DataLoader* loader = this; loader != nullptr; loader = loader->m_parent) {
        if (loader->m_currentPath.equals(path)) {
            debugLine("DataLoader: " + path + " is already loading");
            return false;
        }
    }
    return true;
}

// The stage is held as a plain object, so its class is tested before the cast; with another stage,
// or none, nothing happens.
void DataLoader::advanceProgress() {
    if (canvas != nullptr && canvas->isInstanceOf("GameCanvas3"))
        static_cast<GameCanvas3*>(canvas)->progress++;
}

} // namespace sprite
