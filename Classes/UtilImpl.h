#ifndef KIVRO_UTILIMPL_H
#define KIVRO_UTILIMPL_H

// The bridge proper for the framework's platform operations: each one calls a
// static method of the platform class "kivrobase/UtilImpl" and logs an entry
// and an exit line. A method the platform lacks is skipped and the result
// keeps its default (false, 0, an empty name).
//
//   std::string name;
//   kivro::UtilImpl::getAppName(name);   // "" when the platform has no such method

#include <string>

namespace kivro {

class UtilImpl {
public:
    UtilImpl() = delete;

    static bool isEnableUseNetwork();
    static bool isInstalled(std::string appId);
    static void execByUrl(std::string url);
    static void execTweet(std::string message, std::string url);
    static void execTweetWithImage(std::string message, std::string url, std::string imagePath);
    static void execFacebook(std::string message, std::string url);
    static void execFacebookWithImage(std::string message, std::string url, std::string imagePath);
    static void execLine(std::string message, std::string url);
    static void execLineWithImage(std::string message, std::string url, std::string imagePath);
    // These four reach no platform and log nothing.
    static void execWeChat(std::string message, std::string url);
    static void execWeChatWithImage(std::string message, std::string url, std::string imagePath);
    static void execWeibo(std::string message, std::string url);
    static void execWeiboWithImage(std::string message, std::string url, std::string imagePath);
    static int getAdBannerHeight();
    static int getAdIconHeight();
    static void getAppName(std::string& out);
    static void removeFile(std::string filename);
};

} // namespace kivro

#endif
