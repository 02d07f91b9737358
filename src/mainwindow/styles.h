/*
 * Holds the main window's Qt style sheets as constant character arrays, one per widget role. The
 * two sliders share one rule set. A macro joins those rules by literal concatenation at compile
 * time and is undefined right after use, so it does not reach files that include this header.
 */
#pragma once
// Style sheets of the main window, kept together so the look can be read
// (and changed) in one place.

namespace styles {

// A vertical gradient (x2:0, y2:1) running from the top edge to the bottom through three stops.
inline constexpr char kCentralBackground[] =
    "background-color:qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, stop:0 #020407,"
    "stop:0.5 #151c26 ,stop:1 #283345)";

inline constexpr char kMenuStrip[] = "background-color: rgb(239, 242, 249);";

// image:None hides the drop arrow Qt draws on a button that has a menu; hover and pressed both
// show the groove border.
inline constexpr char kMenuButton[] =
    "QPushButton:hover{border: 1px groove rgb(153, 157, 169);}"
    "QPushButton::menu-indicator{image:None;}"
    "QPushButton{border-style: outset; text-align: center;}"
    "QPushButton:pressed{border: 1px groove rgb(153, 157, 169);border-style: inset; }";

inline constexpr char kTransparent[] = "background:transparent";

// The hover and pressed states share one colour, so a press shows no change beyond the hover.
inline constexpr char kStartButton[] =
    "QPushButton{background-color:rgb(20, 50, 80);color:white;border-radius:15px;"
    "border:3px solid SlateGrey;}"
    "QPushButton:hover{background-color:rgb(156, 156, 156);}"
    "QPushButton:pressed{background-color:rgb(156, 156, 156);}";

// The alpha channel makes the menu translucent, and a selected item is darker than the rest.
inline constexpr char kDiscMenu[] =
    "QMenu{background:rgba(0, 0, 0, 80);color: white;}"
    "QMenu::item:selected {background-color: rgba(0, 0, 0,120);}";

// sub-page is the filled part left of the handle and add-page the rest. The negative top and
// bottom margins let the 11-pixel handle stand out beyond the 5-pixel groove.
#define VELMORA_SLIDER_RULES                                                                       \
    "QSlider::groove:horizontal{border:1px solid #4A708B;background:#C0C0C0;height:5px;"           \
    "border-radius:1px;padding-left:-1px;padding-right:-1px;}"                                     \
    "QSlider::sub-page:horizontal{background:qlineargradient(spread:pad,x1:0,y1:0,x2:0,y2:1,"      \
    "stop:0 #5DCCFF,stop:1 #1874CD);border:1px solid #4A708B;height:10px;border-radius:2px;}"      \
    "QSlider::add-page:horizontal{background:#575757;border:0px solid #777;height:10px;"           \
    "border-radius:2px;}"                                                                          \
    "QSlider::handle:horizontal{background:qradialgradient(spread:pad,cx:0.5,cy:0.5,radius:0.5,"   \
    "fx:0.5,fy:0.5,stop:0.6 #45ADED,stop:0.8 rgba(255,255,255,255));width:11px;margin-top:-3px;"   \
    "margin-bottom:-3px;border-radius:5px;}"                                                       \
    "QSlider::handle:horizontal:hover{background:qradialgradient(spread:pad,cx:0.5,cy:0.5,"        \
    "radius:0.5,fx:0.5,fy:0.5,stop:0.6 #2A8BDA,stop:0.8 rgba(255,255,255,255));width:11px;"        \
    "margin-top:-3px;margin-bottom:-3px;border-radius:5px;}"

inline constexpr char kVolumeSlider[] = VELMORA_SLIDER_RULES;
// The appended rule applies to the QSlider widget itself, so only the seek bar gets a black
// background.
inline constexpr char kSeekBar[] = VELMORA_SLIDER_RULES "QSlider{background-color:rgb(0,0,0)};";
#undef VELMORA_SLIDER_RULES

// Equal minimum and maximum sizes pin the widget at 200 by 50 pixels.
inline constexpr char kNowPlaying[] =
    "min-width: 200px; min-height: 50px;max-width:200px; max-height: 50px;border-radius: 20px;  "
    "border:2px solid grey;background-color:rgb(156, 156, 156)";

inline constexpr char kButtonRow[] = "background-color: rgb(205, 201, 201);";

inline constexpr char kPlayListTable[] = "border:1px solid rgb(0, 0, 0);";

} // namespace styles
