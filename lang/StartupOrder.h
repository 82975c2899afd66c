// The fixed order of the start-up globals: three runs, built one after the other (sprite units,
// game units, window units) and destroyed in reverse at exit. Every entry's position is named here;
// whoever builds an entry places it under its name (lang/Startup.h), so the whole order reads in
// one file.
#pragma once

namespace lang {

enum class StartupRun { SpriteUnits = 1, GameUnits = 2, WindowUnits = 3 };

namespace startup {

// Run 1: the sprite engine's class objects, the settings store's value names, the shared random
// generator and the particle area.
enum SpriteUnits {
    DialogSpriteClass = 1,
    FancyContainerClass,
    ImageSpriteClass, // registered under "Sprite"
    BoundsSpriteClass,
    CardSpriteClass,
    RotateCardSpriteClass,
    AnimateSpriteClass,
    NewFontSpriteClass,
    ButtonSpriteClass,
    NumberSpriteClass,
    TextSpriteClass,
    UserValueCredits, // "CREDITS"
    UserValueScore,   // "SCORE"
    UserValueLevel,   // "LEVEL"
    UserValueScoreName,
    UserValueScoreMode,
    UserValueScoreSetting,
    UserValueEmpty, // ""
    TransitionMaskClass,
    ExplosionSpritePSXClass,
    SharedRandom,
    RectButtonSpriteClass,
    RectSpriteClass,
    ParticleArea, // util::Rectangle (0, 0, 800, 600)
    ParticleSpritePSXClass,
    TransitionSpriteClass, // 26
};

// Run 2: the game's dialog, variant and dealer class objects and constant strings.
enum GameUnits {
    ChoosePlayerClass = 1,
    ConsoleDialogClass,
    ExitDialogClass,
    GameoverDialogClass,
    GenericDialogClass,
    InstructionsDialogClass,
    MainMenuDialogClass,
    TextVorerede, // "VOROREREDE"
    OptionsDialogClass,
    PopUpMenuClass,
    ProfileInputPromptClass,
    TextKartenruckseite,        // "Kartenruckseite"
    TextSpielGewonnen,          // "Spiel Gewonnen"
    TextChallengeModeSavedGame, // "ChallengeModeSavedGame"
    WinnerDialogClass,
    KlondikeClass,
    LaBelleLucieClass,
    NestorClass,
    PyramidClass,
    ChallengeDialogClass,
    TriPeaksClass,
    CanfieldClass,
    AddictionClass,
    FortyClass,
    SpiderClass,
    DealerSpriteClass,
    FreecellClass,
    KlondikeDoubleDeckerClass,
    MarqueeLightsDialogClass,
    DefaultFontName, // "Arial", 30
};

// Run 3: the String lock and the window layer's values.
enum WindowUnits {
    SpaceNewline = 1, // a String borrowing " \n"
    StringBufferLock,
    ImageLayerLock,
    DoubleClickTime, // read once; no exit function
    FrameLock,
    WindowClassRegistration,
    LostDeviceFlag,
    CursorResource104,
    CursorResource106,
    CursorWait,
    CursorArrow,
    GdiGraphicsLock,
    ColorBlue,
    ColorDarkRed,
    ColorGreen,
    ColorBlack,
    ColorWhite,
    ColorOrange,
    ColorYellow,
    ColorGrey,
    SystemBitmap32766,
    AudioLock, // 22
};

} // namespace startup
} // namespace lang
