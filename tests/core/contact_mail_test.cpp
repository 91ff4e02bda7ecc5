// The contact mail's text: the characters ISO-2022-JP lacks mapped to ones it has, encoded words
// a reader folds safely, the head lines, the form's checks, and when the data may go out only
// encrypted.
#include "contact/contact_mail.h"
#include "contact/iso2022jp.h"
#include "online/update_signature.h"

#include <gtest/gtest.h>
#include <iconv.h>

namespace tobira {
namespace {

// Decodes with iconv into a buffer four times the input plus 16 bytes. A failed conversion returns
// "<invalid>", so the comparison fails with a readable value instead of throwing.
std::string fromIso2022Jp(const std::string& bytes) {
    iconv_t converter = iconv_open("UTF-8", "ISO-2022-JP");
    std::string input = bytes, out(bytes.size() * 4 + 16, '\0');
    char* in = input.data();
    char* to = out.data();
    size_t inLeft = input.size(), outLeft = out.size();
    const size_t result = iconv(converter, &in, &inLeft, &to, &outLeft);
    iconv_close(converter);
    if (result == static_cast<size_t>(-1)) return "<invalid>";
    out.resize(out.size() - outLeft);
    return out;
}

// For each case the mapped text must match, and encoding then decoding must give that same mapped
// text with every byte below 0x80. Half-width kana become full-width, joining a voiced mark where
// a combined form exists, as ｶﾞ to ガ. Where none exists, as after ｱ, ゛ follows. Circled numbers
// become parenthesised, and a character with no mapping becomes 〓.
TEST(Iso2022Jp, CharactersItLacksAreMappedToOnesItHas) {
    const std::pair<std::string, std::string> cases[] = {
        {"ﾃｽﾄ", "テスト"},
        {"ｶﾞｲﾄﾞ ﾊﾟﾝ ｳﾞｧ ｱﾞ", "ガイド パン ヴァ ア゛"},
        {"｢ｱｲｳ｣､ｰ｡", "「アイウ」、ー。"},
        {"①⑳", "(1)(20)"},
        {"Ⅳⅸ", "IVix"},
        {"1～3", "1〜3"},
        {"髙橋", "高橋"},
        {"㈱とびら №1 ℡", "(株)とびら No.1 TEL"},
        {"５㎝ ㍻20年", "５cm 平成20年"},
        {"∥－￠￡￢", "‖−¢£¬"},
        {"漢字とかな ABC 123", "漢字とかな ABC 123"},
        {"絵文字😀", "絵文字〓"},
        {"一行目\r\n二行目", "一行目\r\n二行目"},
    };
    for (const auto& [text, mapped] : cases) {
        EXPECT_EQ(mapForIso2022Jp(text), mapped) << text;
        const std::string encoded = toIso2022Jp(text);
        EXPECT_EQ(fromIso2022Jp(encoded), mapped) << text;
        for (unsigned char c : encoded)
            EXPECT_LT(c, 0x80) << text;
        // Back in ASCII at the end, so the next line starts plain.
        if (encoded.find('\x1b') != std::string::npos) {
            EXPECT_EQ(encoded.substr(encoded.rfind('\x1b'), 3), "\x1b(B") << text;
        }
    }
}

// Plain ASCII stays as it is, but CR and LF are removed even there. Each encoded word is decoded
// after its 16-character "=?ISO-2022-JP?B?" prefix and must be at most 75 characters, so the
// joined text equals the subject without its line break.
TEST(Iso2022Jp, SubjectsBecomeEncodedWordsWithoutLineBreaks) {
    EXPECT_EQ(encodedWords("Question"), "Question");
    EXPECT_EQ(encodedWords("Bcc: x\r\nTo: y"), "Bcc: xTo: y");
    const std::string subject = "印刷の件について\r\nBcc: someone@example.com とびらの白色申告";
    const std::string words = encodedWords(subject);
    std::string decoded;
    size_t position = 0;
    while ((position = words.find("=?ISO-2022-JP?B?", position)) != std::string::npos) {
        const size_t start = position + 16;
        const size_t end = words.find("?=", start);
        ASSERT_NE(end, std::string::npos);
        decoded += fromIso2022Jp(decodeBase64(words.substr(start, end - start)));
        EXPECT_LE(end + 2 - position, 75u);
        position = end + 2;
    }
    EXPECT_EQ(decoded, "印刷の件についてBcc: someone@example.com とびらの白色申告");
    // Only folding separates the words: no header can be smuggled in.
    for (size_t at = words.find("\r\n"); at != std::string::npos; at = words.find("\r\n", at + 1))
        EXPECT_EQ(words[at + 2], ' ');
}

// The second argument becomes the first line, followed by the program name, version, name, mail
// and OS lines. The body follows with each line break turned into CR LF. An empty second argument
// leaves an empty first line.
TEST(ContactMail, TheHeadLinesComeFirstAndEveryLineEndsInCrLf) {
    ContactForm form{"鈴木", "s@example.jp", "件名", "一\n二\r\n三", "Windows Xp", ""};
    EXPECT_EQ(mailText(form, "山田", "とびらの白色申告", 1036),
              "山田\r\nソフト名 とびらの白色申告\r\nバージョン 1036\r\n名前 鈴木\r\n"
              "E_Mail s@example.jp\r\nOS Windows Xp\r\n一\r\n二\r\n三\r\n");
    form.text.clear();
    EXPECT_EQ(mailText(form, "", "とびらの白色申告", 1036).substr(0, 2), "\r\n");
}

// The fields run name, mail, subject, text, OS and a sixth whose presence, as "2008", turns the
// question to AskWithData. A missing name or mail is reported ahead of a missing subject or text.
// With the sixth field set, an empty subject and text is no problem.
TEST(ContactMail, TheFormsChecksAndQuestions) {
    struct Case {
        ContactForm form;
        std::string_view problem;
        std::string_view question;
    } cases[] = {
        {{"", "m", "s", "t", "", ""}, contact_words::NeedNameAndMail, contact_words::AskMail},
        {{"n", "", "s", "t", "", "2008"},
         contact_words::NeedNameAndMail,
         contact_words::AskWithData},
        {{"n", "m", "", "t", "", ""}, contact_words::NeedSubjectAndText, contact_words::AskMail},
        {{"n", "m", "s", "", "", ""}, contact_words::NeedSubjectAndText, contact_words::AskMail},
        {{"n", "m", "", "", "", "2008"}, "", contact_words::AskWithData},
        {{"n", "m", "s", "t", "", ""}, "", contact_words::AskMail},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formProblem(c.form), c.problem) << c.form.name << c.form.mail << c.form.subject;
        EXPECT_EQ(sendQuestion(c.form), c.question);
    }
    EXPECT_EQ(operatingSystems()[0], "不明");
    EXPECT_EQ(operatingSystems()[7], "Windows Vista");
}

TEST(ContactMail, DataAndLoginsGoOnlyEncryptedUnlessTheServerIsHere) {
    struct Case {
        std::string server;
        bool attachment;
        std::string user;
        bool required;
        std::string address;
    } cases[] = {
        {"mail.example.jp", true, "", true, "smtp://mail.example.jp:587"},
        {"mail.example.jp", false, "user", true, "smtp://mail.example.jp:587"},
        {"mail.example.jp", false, "", false, "smtp://mail.example.jp:587"},
        {"smtps://mail.example.jp", true, "", true, "smtps://mail.example.jp:587"},
        {"smtp://mail.example.jp:25", true, "", true, "smtp://mail.example.jp:587"},
        {"localhost", true, "user", false, "smtp://localhost:587"},
        {"127.0.0.1", true, "", false, "smtp://127.0.0.1:587"},
        {"::1", true, "", false, "smtp://[::1]:587"},
        {"127.example.jp", true, "", true, "smtp://127.example.jp:587"},
        {"localhost.example.jp", true, "", true, "smtp://localhost.example.jp:587"},
    };
    for (const Case& c : cases) {
        OutgoingMail mail;
        mail.server = c.server;
        mail.port = "587";
        mail.user = c.user;
        if (c.attachment) mail.attachment = "teat.cab";
        EXPECT_EQ(encryptionRequired(mail), c.required) << c.server;
        EXPECT_EQ(smtpAddress(mail), c.address) << c.server;
    }
}

} // namespace
} // namespace tobira
