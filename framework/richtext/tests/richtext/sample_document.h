#pragma once
// A topic body as the topic editor writes one: style definitions, the unclosed body
// bracket, headings with labels, links, a table with a header row, an object, text in
// several scripts, and the empty last paragraph without "&".
#include <framework/core/String.h>

namespace sample {

inline const fw::String kStyles =
	"[ $$0,0#00000000000000000000000000000000:Default]\n"
	"[b83;*4 $$1,0#27521748481378242620020725143825:title]\n"
	"[l288;i1121;b17;O9;~~~.1408;2 $$2,0#10431211400427159095818037425705:param]\n"
	"[a83;*R6 $$3,0#31310162474203024125188417583966:caption]\n"
	"[i448;a25;kKO9;@(0.0.255)2 $$4,0#37138531426314131252341829483380:class]\n";

inline const fw::String kBody =
	"[{_}%EN-US \n"
	"[s3; Rich text `- a sample topic&]\n"
	"[s1;:intro: 1. Introduction&]\n"
	"[s0; This topic shows [* bold], [/ italic], [_ underlined] and [-@3 struck red] text, "
	"a link to [^topic`:`/`/Core`/src`/String`$en`-us^ the String topic] and one to "
	"[^http`:`/`/www`.example`.org`/^2 a web page]. Text after the link reads on.&]\n"
	"[s0;= Centred: caf\xc3\xa9, \xce\xba\xce\xb1\xce\xbb\xce\xb7\xce\xbc\xce\xad\xcf\x81\xce\xb1, "
	"\xd0\xbf\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82, \xe4\xbd\xa0\xe5\xa5\xbd, "
	"\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7&]\n"
	"[s1;:table: 2. A table&]\n"
	"[ {{2262:7738<64;>96;h1;@(204) [s0;l96; [* Name]]\n"
	":: [s0;l96; [* Meaning]]\n"
	"::@2 [s0;l96; [C `[`*`]]]\n"
	":: [s0;l96; bold&][s0;l96; second paragraph of the cell]\n"
	":: [s0;l96; [C `[`^link`^`]]]\n"
	":: [s0;l96; a link to [^`#intro^ the introduction]]}}&]\n"
	"[s0;l96; &]\n"
	"[s2; [%-*@3 width]-|the width in dots&]\n"
	"[s4;:Upp`:`:String`:`:class: [%-* class String]&]\n"
	"[s0; An object: \n"
	"@@image:600&300\n"
	"\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8a\x8b\x8c\x8d\x8e\x8f\n"
	"\x90\x91\x92\x93 and the text after it.&]\n"
	"[s0;P A paragraph on a new page, with a hard_space and `@ `[escapes`].&]\n"
	"[s0; ]";

inline const fw::String kTopic = kStyles + kBody;

} // namespace sample
