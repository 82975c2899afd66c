// sprite::DataLoader reads one description file (an archive item "+name" or a file on disk) and
// makes what it describes: images, numbers, strings and sprites created by class name. A
// container entry may name a further description whose sprites become its children; that file
// is read by a nested loader sharing this one's cache of opened streams.
#pragma once

#include "lang/IntArray.h"
#include "lang/Object.h"
#include "lang/ObjectArray.h"
#include "lang/String.h"
#include "lang/StringArray.h"
#include "util/Hashtable.h"
#include "util/Vector.h"

namespace io {
class InputStream;
class StreamTokenizer;
} // namespace io

namespace window {
class AudioClip;
class ImageBase;
class ImageArray;
} // namespace window

namespace sprite {

class SpriteBase;

class DataLoader : public lang::Object {
public:
    // canvas (the stage, may be null) and owner (the program's user, may be null) are held.
    DataLoader(lang::String loaderName, lang::Object* stage, lang::Object* stageOwner);
    ~DataLoader() override;
    DataLoader(const DataLoader&) = delete;
    DataLoader& operator=(const DataLoader&) = delete;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "DataLoader"; }

    // The units loadDescription will advance the stage's progress by; 0 when the file is missing.
    int countDescription(const lang::String& path);
    // Reads the file and makes what it describes; false when it is missing or reading failed.
    bool loadDescription(const lang::String& path);

    // Nested descriptions deeper than this are refused.
    static constexpr int MaxNesting = 16;
    // "<data>" keeps at most this many numbers.
    static constexpr int MaxDataNumbers = 500;
    // Image-pack data is stored XORed with this byte.
    static constexpr unsigned char PackKey = 0x5A;

    lang::Object* canvas;
    lang::Object* owner;
    lang::String name;
    lang::StringArray strings;
    util::Hashtable* streams;
    lang::IntArray data;
    util::Vector* sprites;
    util::Hashtable* names;
    util::Hashtable images;
    // The pictures of this file's own entries (not of nested files) are only sized, as the
    // children of hidden boxes are; the caller decodes them (images holds them).
    bool sizeTopLevelPictures = false;
    // The "<sounds>" clips in file order, one reference each; they load on their first play.
    lang::ObjectArray sounds;

private:
    // The loader of a nested file: same name, canvas and owner, the parent's streams.
    DataLoader(DataLoader* parent);

    // One pass over a file; counting only adds up units, loading makes things.
    struct Pass;
    bool runPass(const lang::String& path, Pass& pass);
    // The stream of a description (cached per path), or null, named once on the debug output,
    // when it is missing.
    io::InputStream* openStream(const lang::String& path);
    // Next token as text; false at the end of the file. number tells whether it was a number.
    static bool nextText(io::StreamTokenizer& tokens, lang::String* text, bool* number);

    // Each section reader returns with the token that ended it in *next (false: end of file).
    bool readImages(io::StreamTokenizer& tokens, Pass& pass, lang::String* next);
    bool readSounds(io::StreamTokenizer& tokens, Pass& pass, lang::String* next);
    // A new clip (one reference) for a "<sounds>" token: "*" makes a stream, a module name a song.
    window::AudioClip* makeClip(const lang::String& token) const;
    bool readData(io::StreamTokenizer& tokens, Pass& pass, lang::String* next);
    bool readStrings(io::StreamTokenizer& tokens, Pass& pass, lang::String* next);
    bool readSprites(io::StreamTokenizer& tokens, Pass& pass, lang::String* next);

    void loadImagePack(const lang::String& packName);
    // Where a source not from the archive is read: the name joined to the loader's directory.
    lang::String sourcePath(const lang::String& source) const;
    // A new image (one reference) for an image source name.
    window::ImageBase* makeImage(const lang::String& source);
    window::ImageBase* makeCustomImage(const lang::String& key);
    // The image of an entry's key, made from the archive (with its automask) when missing.
    window::ImageBase* entryImage(const lang::String& key);

    void addSprite(const lang::String& spriteName, const lang::String& className,
                   window::ImageArray* entryImages, lang::IntArray* numbers, Pass& pass);
    SpriteBase* createByClassName(const lang::String& className, window::ImageArray* entryImages,
                                  lang::IntArray* numbers);
    void loadChildren(SpriteBase* container, const lang::String& nestedPath);
    int countNested(const lang::String& className, const lang::String& nestedPath);
    // False (with a debug line) when path is loading further up or the nesting is too deep.
    bool nestingAllowed(const lang::String& path);
    void advanceProgress();

    DataLoader* m_parent;
    int m_depth;
    // The file this loader is reading, for the nesting guard.
    lang::String m_currentPath;
};

} // namespace sprite
