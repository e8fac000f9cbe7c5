<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>AppConfig</name>
    <message>
        <source>The configuration file &quot;%1&quot; was not found.</source>
        <translation>The configuration file &quot;%1&quot; was not found.</translation>
    </message>
    <message>
        <source>The configuration file &quot;%1&quot; cannot be read: %2</source>
        <translation>The configuration file &quot;%1&quot; cannot be read: %2</translation>
    </message>
    <message>
        <source>The configuration file &quot;%1&quot; has no Passphrase in its [settings] section; the remembered values cannot be enciphered without it.</source>
        <translation>The configuration file &quot;%1&quot; has no Passphrase in its [settings] section; the remembered values cannot be enciphered without it.</translation>
    </message>
    <message>
        <source>The configuration file &quot;%1&quot; names the code page &quot;%2&quot;, which this system does not know.</source>
        <translation>The configuration file &quot;%1&quot; names the code page &quot;%2&quot;, which this system does not know.</translation>
    </message>
    <message>
        <source>The configuration file &quot;%1&quot; has no BaseURL in its [service] section; the document service cannot be reached without it.</source>
        <translation>The configuration file &quot;%1&quot; has no BaseURL in its [service] section; the document service cannot be reached without it.</translation>
    </message>
    <message>
        <source>The configuration file &quot;%1&quot; has a BaseURL in its [service] section that is not an http:// or https:// address (such as http://server:9006); the document service cannot be reached with it.</source>
        <translation>The configuration file &quot;%1&quot; has a BaseURL in its [service] section that is not an http:// or https:// address (such as http://server:9006); the document service cannot be reached with it.</translation>
    </message>
    <message>
        <source>The configuration file &quot;%1&quot; has a Stamp in its [print] section that cannot be used: %2.</source>
        <translation>The configuration file &quot;%1&quot; has a Stamp in its [print] section that cannot be used: %2.</translation>
    </message>
    <message>
        <source>The configuration file &quot;%1&quot; has a Watermark in its [print] section that is not UTF-8 text (save the file as UTF-8).</source>
        <translation>The configuration file &quot;%1&quot; has a Watermark in its [print] section that is not UTF-8 text (save the file as UTF-8).</translation>
    </message>
    <message>
        <source>The configuration file &quot;%1&quot; names in its [settings] section the CodePage &quot;%2&quot;, which is not an 8-bit code page (one character for every byte, such as WINDOWS-1252).</source>
        <translation>The configuration file &quot;%1&quot; names in its [settings] section the CodePage &quot;%2&quot;, which is not an 8-bit code page (one character for every byte, such as WINDOWS-1252).</translation>
    </message>
    <message>
        <source>The configuration file &quot;%1&quot; has a QR in its [print] section that cannot be used: %2.</source>
        <translation>The configuration file &quot;%1&quot; has a QR in its [print] section that cannot be used: %2.</translation>
    </message>
</context>
<context>
    <name>CupsJob</name>
    <message>
        <source>The printer &quot;%1&quot; cannot be reached: the printing system&apos;s library (%2) could not be loaded</source>
        <translation>The printer &quot;%1&quot; cannot be reached: the printing system&apos;s library (%2) could not be loaded</translation>
    </message>
    <message>
        <source>The printer &quot;%1&quot; was not found: %2</source>
        <translation>The printer &quot;%1&quot; was not found: %2</translation>
    </message>
    <message>
        <source>The printer &quot;%1&quot; cannot be reached: %2</source>
        <translation>The printer &quot;%1&quot; cannot be reached: %2</translation>
    </message>
    <message>
        <source>The printer &quot;%1&quot; did not tell its settings: %2</source>
        <translation>The printer &quot;%1&quot; did not tell its settings: %2</translation>
    </message>
    <message>
        <source>The printer &quot;%1&quot; did not accept the print job: %2</source>
        <translation>The printer &quot;%1&quot; did not accept the print job: %2</translation>
    </message>
    <message>
        <source>The printer &quot;%1&quot; did not accept the document: %2</source>
        <translation>The printer &quot;%1&quot; did not accept the document: %2</translation>
    </message>
    <message>
        <source>The printer &quot;%1&quot; stopped taking the document: %2</source>
        <translation>The printer &quot;%1&quot; stopped taking the document: %2</translation>
    </message>
    <message>
        <source>The printer &quot;%1&quot; did not take the document: %2</source>
        <translation>The printer &quot;%1&quot; did not take the document: %2</translation>
    </message>
    <message>
        <source>the printing system&apos;s library (%1) could not be loaded</source>
        <translation>the printing system&apos;s library (%1) could not be loaded</translation>
    </message>
</context>
<context>
    <name>CurrentPrinter</name>
    <message>
        <source>There is no default printer currently selected</source>
        <translation>There is no default printer currently selected</translation>
    </message>
    <message>
        <source>Operation not supported on selected printer</source>
        <translation>Operation not supported on selected printer</translation>
    </message>
</context>
<context>
    <name>DownloadStatusText</name>
    <message>
        <source>%1 de %2 %3</source>
        <translation>%1 of %2 %3</translation>
    </message>
    <message>
        <source>Aguarde, carregando documento para impressão ... </source>
        <translation>Please wait, loading the document for printing ... </translation>
    </message>
    <message>
        <source>Enviando para a impressora ... </source>
        <translation>Sending to the printer ... </translation>
    </message>
</context>
<context>
    <name>Encrypt</name>
    <message>
        <source>The value cipher of the settings file could not run: the system&apos;s cryptography library (%1) could not be loaded.</source>
        <translation>The value cipher of the settings file could not run: the system&apos;s cryptography library (%1) could not be loaded.</translation>
    </message>
    <message>
        <source>The value cipher of the settings file could not run: the system&apos;s AES-256 implementation reported an error.</source>
        <translation>The value cipher of the settings file could not run: the system&apos;s AES-256 implementation reported an error.</translation>
    </message>
    <message>
        <source>The value cipher of the settings file could not run: the system&apos;s random source gave no nonce.</source>
        <translation>The value cipher of the settings file could not run: the system&apos;s random source gave no nonce.</translation>
    </message>
    <message>
        <source>The value cipher of the settings file has no passphrase: set Passphrase in the [settings] section of VexloGED.ini.</source>
        <translation>The value cipher of the settings file has no passphrase: set Passphrase in the [settings] section of VexloGED.ini.</translation>
    </message>
</context>
<context>
    <name>FDMemTable</name>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>&apos;%1&apos; is not a valid integer value</translation>
    </message>
    <message>
        <source>Cannot add the field &apos;%1&apos; to an open table</source>
        <translation>Cannot add the field &apos;%1&apos; to an open table</translation>
    </message>
    <message>
        <source>Duplicate field name &apos;%1&apos;</source>
        <translation>Duplicate field name &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Field &apos;%1&apos; not found</source>
        <translation>Field &apos;%1&apos; not found</translation>
    </message>
    <message>
        <source>The table has no row to edit</source>
        <translation>The table has no row to edit</translation>
    </message>
    <message>
        <source>Row %1 is outside the table</source>
        <translation>Row %1 is outside the table</translation>
    </message>
    <message>
        <source>The answer is too large to be held as a table</source>
        <translation>The answer is too large to be held as a table</translation>
    </message>
    <message>
        <source>Field index %1 out of range</source>
        <translation>Field index %1 out of range</translation>
    </message>
    <message>
        <source>Cannot perform this operation on a closed table</source>
        <translation>Cannot perform this operation on a closed table</translation>
    </message>
    <message>
        <source>The table is not in edit or insert mode</source>
        <translation>The table is not in edit or insert mode</translation>
    </message>
</context>
<context>
    <name>FileStore</name>
    <message>
        <source>Cannot write file &quot;%1&quot;. %2</source>
        <translation>Cannot write file &quot;%1&quot;. %2</translation>
    </message>
    <message>
        <source>Cannot create file &quot;%1&quot;. %2</source>
        <translation>Cannot create file &quot;%1&quot;. %2</translation>
    </message>
    <message>
        <source>Cannot open file &quot;%1&quot;. %2</source>
        <translation>Cannot open file &quot;%1&quot;. %2</translation>
    </message>
    <message>
        <source>Cannot read file &quot;%1&quot;. %2</source>
        <translation>Cannot read file &quot;%1&quot;. %2</translation>
    </message>
</context>
<context>
    <name>JobFollower</name>
    <message numerus="yes">
        <source>Waiting in the print queue: %n job(s) ahead</source>
        <translation>
            <numerusform>Waiting in the print queue: %n job ahead</numerusform>
            <numerusform>Waiting in the print queue: %n jobs ahead</numerusform>
        </translation>
    </message>
    <message>
        <source>Print %1</source>
        <translation>Print %1</translation>
    </message>
    <message>
        <source>Print %1: %2</source>
        <translation>Print %1: %2</translation>
    </message>
    <message>
        <source>no reason given</source>
        <translation>no reason given</translation>
    </message>
    <message>
        <source>Printer stopped: %1</source>
        <translation>Printer stopped: %1</translation>
    </message>
    <message>
        <source>Held in the print queue</source>
        <translation>Held in the print queue</translation>
    </message>
    <message>
        <source>Waiting in the print queue</source>
        <translation>Waiting in the print queue</translation>
    </message>
    <message>
        <source>Printing page %1 of %2</source>
        <translation>Printing page %1 of %2</translation>
    </message>
    <message>
        <source>Printing</source>
        <translation>Printing</translation>
    </message>
</context>
<context>
    <name>JobStatus</name>
    <message>
        <source>cancelled by its owner</source>
        <translation>cancelled by its owner</translation>
    </message>
    <message>
        <source>printed</source>
        <translation>printed</translation>
    </message>
    <message>
        <source>aborted</source>
        <translation>aborted</translation>
    </message>
    <message>
        <source>cancelled</source>
        <translation>cancelled</translation>
    </message>
    <message>
        <source>delivered to the printer</source>
        <translation>delivered to the printer</translation>
    </message>
    <message>
        <source>cancelled by an administrator</source>
        <translation>cancelled by an administrator</translation>
    </message>
    <message>
        <source>cancelled at the printer</source>
        <translation>cancelled at the printer</translation>
    </message>
    <message>
        <source>the document could not be printed</source>
        <translation>the document could not be printed</translation>
    </message>
    <message>
        <source>cancelled in the print system</source>
        <translation>cancelled in the print system</translation>
    </message>
    <message>
        <source>the print system gave up on the job</source>
        <translation>the print system gave up on the job</translation>
    </message>
    <message>
        <source>the print system does not know the job</source>
        <translation>the print system does not know the job</translation>
    </message>
    <message>
        <source>the print system refused</source>
        <translation>the print system refused</translation>
    </message>
</context>
<context>
    <name>JsonTable</name>
    <message>
        <source>a text</source>
        <translation>a text</translation>
    </message>
    <message>
        <source>a number</source>
        <translation>a number</translation>
    </message>
    <message>
        <source>The answer holds %1 where a row object was expected; it can go into a table of exactly one column, and this one has %2.</source>
        <translation>The answer holds %1 where a row object was expected; it can go into a table of exactly one column, and this one has %2.</translation>
    </message>
    <message>
        <source>The answer has the keys &apos;%1&apos; and &apos;%2&apos;, which are the same when letter case is ignored; they cannot both be columns of a table.</source>
        <translation>The answer has the keys &apos;%1&apos; and &apos;%2&apos;, which are the same when letter case is ignored; they cannot both be columns of a table.</translation>
    </message>
    <message>
        <source>The service&apos;s answer is not valid JSON: %1 (at byte %2).</source>
        <translation>The service&apos;s answer is not valid JSON: %1 (at byte %2).</translation>
    </message>
    <message>
        <source>The service&apos;s answer is neither a JSON object nor an array.</source>
        <translation>The service&apos;s answer is neither a JSON object nor an array.</translation>
    </message>
</context>
<context>
    <name>PdfDocument</name>
    <message>
        <source>Not enough memory to draw page %1</source>
        <translation>Not enough memory to draw page %1</translation>
    </message>
</context>
<context>
    <name>PdfDocumentPrinter</name>
    <message>
        <source>Function argument &quot;%1&quot; (%2) out of range</source>
        <translation>Function argument &quot;%1&quot; (%2) out of range</translation>
    </message>
    <message>
        <source>, só as ímpares</source>
        <translation>, odd pages only</translation>
    </message>
    <message>
        <source>, só as pares</source>
        <translation>, even pages only</translation>
    </message>
    <message>
        <source>Nenhuma página do documento (%1 no total) está entre as páginas escolhidas (%2%3). Escolha outras páginas.</source>
        <translation>No page of the document (%1 in all) is among the chosen pages (%2%3). Choose other pages.</translation>
    </message>
    <message>
        <source>Várias páginas numa folha só se imprimem com o documento inteiro. Escolha todas as páginas ou uma página por folha.</source>
        <translation>Several pages on one sheet print only with the whole document. Choose all pages or one page per sheet.</translation>
    </message>
    <message>
        <source>A impressão em arquivo não põe várias páginas numa folha. Escolha uma página por folha ou uma impressora.</source>
        <translation>Printing to a file does not put several pages on one sheet. Choose one page per sheet or a printer.</translation>
    </message>
    <message>
        <source>A impressão em arquivo não imprime frente e verso. Escolha só a frente ou uma impressora.</source>
        <translation>Printing to a file does not print on both sides. Choose one side or a printer.</translation>
    </message>
    <message>
        <source>The stamped document was not prepared; nothing was printed.</source>
        <translation>The stamped document was not prepared; nothing was printed.</translation>
    </message>
    <message>
        <source>The print could not be started on &quot;%1&quot;</source>
        <translation>The print could not be started on &quot;%1&quot;</translation>
    </message>
    <message>
        <source>todas</source>
        <translation>all</translation>
    </message>
</context>
<context>
    <name>PdfEngine</name>
    <message>
        <source>System Error.  Code: %1.<byte value="xd"/>
%2%3</source>
        <translation>System Error.  Code: %1.<byte value="xd"/>
%2%3</translation>
    </message>
    <message>
        <source>Symbol &quot;%1&quot; was not found in %2</source>
        <translation>Symbol &quot;%1&quot; was not found in %2</translation>
    </message>
    <message>
        <source>%1 is not loaded</source>
        <translation>%1 is not loaded</translation>
    </message>
    <message>
        <source>No error</source>
        <translation>No error</translation>
    </message>
    <message>
        <source>File not found or can&apos;t be opened</source>
        <translation>File not found or can&apos;t be opened</translation>
    </message>
    <message>
        <source>File is not a PDF document or is corrupted</source>
        <translation>File is not a PDF document or is corrupted</translation>
    </message>
    <message>
        <source>Password required oder invalid password</source>
        <translation>Password required oder invalid password</translation>
    </message>
    <message>
        <source>Security schema is not support</source>
        <translation>Security schema is not support</translation>
    </message>
    <message>
        <source>Page does not exist or data error</source>
        <translation>Page does not exist or data error</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Unknown error</translation>
    </message>
</context>
<context>
    <name>PdfStamp</name>
    <message>
        <source>its PDF cannot be read for rewriting (%1)</source>
        <translation>its PDF cannot be read for rewriting (%1)</translation>
    </message>
    <message>
        <source>it opens only with a password</source>
        <translation>it opens only with a password</translation>
    </message>
    <message>
        <source>The stamp cannot be added to the document: %1.</source>
        <translation>The stamp cannot be added to the document: %1.</translation>
    </message>
</context>
<context>
    <name>PrintFollowUp</name>
    <message>
        <source>The print still waits on the printer %1 after 5 minutes: %2</source>
        <translation>The print still waits on the printer %1 after 5 minutes: %2</translation>
    </message>
    <message>
        <source>The print %1 on the printer %2 did not come out: %3 (%4). It stays counted.</source>
        <translation>The print %1 on the printer %2 did not come out: %3 (%4). It stays counted.</translation>
    </message>
</context>
<context>
    <name>QueueState</name>
    <message>
        <source>out of paper</source>
        <translation>out of paper</translation>
    </message>
    <message>
        <source>paper needed</source>
        <translation>paper needed</translation>
    </message>
    <message>
        <source>paper low</source>
        <translation>paper low</translation>
    </message>
    <message>
        <source>paper jam</source>
        <translation>paper jam</translation>
    </message>
    <message>
        <source>toner low</source>
        <translation>toner low</translation>
    </message>
    <message>
        <source>out of toner</source>
        <translation>out of toner</translation>
    </message>
    <message>
        <source>ink or toner low</source>
        <translation>ink or toner low</translation>
    </message>
    <message>
        <source>out of ink or toner</source>
        <translation>out of ink or toner</translation>
    </message>
    <message>
        <source>waste container almost full</source>
        <translation>waste container almost full</translation>
    </message>
    <message>
        <source>waste container full</source>
        <translation>waste container full</translation>
    </message>
    <message>
        <source>cover open</source>
        <translation>cover open</translation>
    </message>
    <message>
        <source>door open</source>
        <translation>door open</translation>
    </message>
    <message>
        <source>paper tray missing</source>
        <translation>paper tray missing</translation>
    </message>
    <message>
        <source>output tray full</source>
        <translation>output tray full</translation>
    </message>
    <message>
        <source>offline</source>
        <translation>offline</translation>
    </message>
    <message>
        <source>paused</source>
        <translation>paused</translation>
    </message>
    <message>
        <source>switched off</source>
        <translation>switched off</translation>
    </message>
    <message>
        <source>not answering</source>
        <translation>not answering</translation>
    </message>
    <message>
        <source>connecting to the printer</source>
        <translation>connecting to the printer</translation>
    </message>
    <message>
        <source>the print queue is full</source>
        <translation>the print queue is full</translation>
    </message>
    <message>
        <source>no reason given</source>
        <translation>no reason given</translation>
    </message>
    <message>
        <source>The printer %1 is stopped: %2</source>
        <translation>The printer %1 is stopped: %2</translation>
    </message>
    <message>
        <source>The printer %1 is not accepting jobs: %2</source>
        <translation>The printer %1 is not accepting jobs: %2</translation>
    </message>
    <message>
        <source>The printer %1 warns: %2</source>
        <translation>The printer %1 warns: %2</translation>
    </message>
</context>
<context>
    <name>Stamp</name>
    <message>
        <source>the stamp module %1 could not be loaded</source>
        <translation>the stamp module %1 could not be loaded</translation>
    </message>
    <message>
        <source>The QR code of the stamp cannot be made: %1.</source>
        <translation>The QR code of the stamp cannot be made: %1.</translation>
    </message>
    <message>
        <source>the address is too long for the code (%1 bytes; a code on the page holds at most 213)</source>
        <translation>the address is too long for the code (%1 bytes; a code on the page holds at most 213)</translation>
    </message>
    <message>
        <source>The stamp cannot be added to the document: %1.</source>
        <translation>The stamp cannot be added to the document: %1.</translation>
    </message>
    <message>
        <source>the stamp&apos;s font %1 cannot be loaded (install fonts-dejavu-core)</source>
        <translation>the stamp&apos;s font %1 cannot be loaded (install fonts-dejavu-core)</translation>
    </message>
</context>
<context>
    <name>StampTemplate</name>
    <message>
        <source>the &quot;}&quot; at character %1 closes no field (write &quot;}}&quot; for a brace)</source>
        <translation>the &quot;}&quot; at character %1 closes no field (write &quot;}}&quot; for a brace)</translation>
    </message>
    <message>
        <source>the field opened at character %1 is not closed with &quot;}&quot;</source>
        <translation>the field opened at character %1 is not closed with &quot;}&quot;</translation>
    </message>
    <message>
        <source>it is not UTF-8 text (save the file as UTF-8)</source>
        <translation>it is not UTF-8 text (save the file as UTF-8)</translation>
    </message>
    <message>
        <source>{%1} at character %2 is not a field; the fields are {%3}</source>
        <translation>{%1} at character %2 is not a field; the fields are {%3}</translation>
    </message>
</context>
<context>
    <name>TAutostart</name>
    <message>
        <source>Cannot write the autostart entry %1: %2</source>
        <translation>Cannot write the autostart entry %1: %2</translation>
    </message>
    <message>
        <source>Cannot remove the autostart entry %1: %2</source>
        <translation>Cannot remove the autostart entry %1: %2</translation>
    </message>
</context>
<context>
    <name>TAutostartAction</name>
    <message>
        <source>Iniciar com a sessão</source>
        <translation>Start with the session</translation>
    </message>
</context>
<context>
    <name>TAvisosDesktop</name>
    <message>
        <source>Documento do registro %1</source>
        <translation>Document of record %1</translation>
    </message>
    <message>
        <source>Novo documento para impressão</source>
        <translation>New document to print</translation>
    </message>
    <message>
        <source>%1 novos documentos para impressão</source>
        <translation>%1 new documents to print</translation>
    </message>
    <message>
        <source>e mais %1</source>
        <translation>and %1 more</translation>
    </message>
    <message>
        <source>Impressão recusada pelo serviço</source>
        <translation>Print refused by the service</translation>
    </message>
    <message>
        <source>O serviço se recusou a contar uma impressão do registro %1, feita em %2. A folha já foi impressa; avise o administrador do sistema.</source>
        <translation>The service refused to count a print of record %1, made on %2. The sheet is already printed; tell the system administrator.</translation>
    </message>
    <message>
        <source>%1 impressões recusadas pelo serviço</source>
        <translation>%1 prints refused by the service</translation>
    </message>
    <message>
        <source>O serviço se recusou a contar as impressões dos registros %1. As folhas já foram impressas; avise o administrador do sistema.</source>
        <translation>The service refused to count the prints of records %1. The sheets are already printed; tell the system administrator.</translation>
    </message>
    <message>
        <source>Impressão abortada</source>
        <translation>Print aborted</translation>
    </message>
    <message>
        <source>Impressão cancelada</source>
        <translation>Print cancelled</translation>
    </message>
    <message>
        <source>A impressão na impressora %1 foi abortada.</source>
        <translation>The print on the printer %1 was aborted.</translation>
    </message>
    <message>
        <source>A impressão na impressora %1 foi cancelada.</source>
        <translation>The print on the printer %1 was cancelled.</translation>
    </message>
    <message>
        <source>A impressão na impressora %1 foi abortada: %2</source>
        <translation>The print on the printer %1 was aborted: %2</translation>
    </message>
    <message>
        <source>A impressão na impressora %1 foi cancelada: %2</source>
        <translation>The print on the printer %1 was cancelled: %2</translation>
    </message>
    <message>
        <source>Impressão concluída</source>
        <translation>Print done</translation>
    </message>
    <message>
        <source>O documento saiu na impressora %1.</source>
        <translation>The document came out of the printer %1.</translation>
    </message>
    <message>
        <source>O documento foi entregue à impressora %1.</source>
        <translation>The document was handed to the printer %1.</translation>
    </message>
    <message>
        <source>Impressão parada</source>
        <translation>Print stopped</translation>
    </message>
    <message>
        <source>A impressora %1 está parada.</source>
        <translation>The printer %1 is stopped.</translation>
    </message>
    <message>
        <source>A impressora %1 está parada: %2</source>
        <translation>The printer %1 is stopped: %2</translation>
    </message>
</context>
<context>
    <name>TCommandLine</name>
    <message>
        <source>Qt&apos;s own option (see Qt&apos;s documentation).</source>
        <translation>Qt&apos;s own option (see Qt&apos;s documentation).</translation>
    </message>
    <message>
        <source>Prints the documents a GED service released to you, under their print rules.
Qt&apos;s standard options, such as -platform, are taken as well.</source>
        <translation>Prints the documents a GED service released to you, under their print rules.
Qt&apos;s standard options, such as -platform, are taken as well.</translation>
    </message>
    <message>
        <source>Start in the desktop&apos;s tray, where it has one, instead of opening the sign-in; the tray icon shows the window.</source>
        <translation>Start in the desktop&apos;s tray, where it has one, instead of opening the sign-in; the tray icon shows the window.</translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation>Unexpected argument &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>Try &apos;%1 --help&apos; for the options.</source>
        <translation>Try &apos;%1 --help&apos; for the options.</translation>
    </message>
</context>
<context>
    <name>TDesktopNotifier</name>
    <message>
        <source>Mostrar</source>
        <translation>Show</translation>
    </message>
</context>
<context>
    <name>TDocumentosGrid</name>
    <message>
        <source>Documento pendentes para impressão</source>
        <translation>Documents pending printing</translation>
    </message>
    <message>
        <source>Filtro: %1 de %2 documentos</source>
        <translation>Filter: %1 of %2 documents</translation>
    </message>
    <message>
        <source>Documentos: %1</source>
        <translation>Documents: %1</translation>
    </message>
</context>
<context>
    <name>TDocumentosModel</name>
    <message>
        <source>ID</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>Sub Categoria</source>
        <translation>Subcategory</translation>
    </message>
    <message>
        <source>Categoria</source>
        <translation>Category</translation>
    </message>
    <message>
        <source>Descrição do documento</source>
        <translation>Document description</translation>
    </message>
    <message>
        <source>Data documento</source>
        <translation>Document date</translation>
    </message>
    <message>
        <source>Qtde acesso</source>
        <translation>Views</translation>
    </message>
    <message>
        <source>Qtde Impressão</source>
        <translation>Prints</translation>
    </message>
</context>
<context>
    <name>TFilterHeader</name>
    <message>
        <source>Click aqui para definir filtro</source>
        <translation>Click here to set a filter</translation>
    </message>
    <message>
        <source>Filtro da coluna %1</source>
        <translation>Filter of the column %1</translation>
    </message>
</context>
<context>
    <name>TIndicadorEspera</name>
    <message>
        <source>Espera</source>
        <translation>Waiting time</translation>
    </message>
    <message>
        <source>Aguardando o serviço ... %1 s</source>
        <translation>Waiting for the service ... %1 s</translation>
    </message>
</context>
<context>
    <name>TJournalTexts</name>
    <message numerus="yes">
        <source>%n impressão aguardando registro no serviço</source>
        <translation>
            <numerusform>%n print waiting for registration with the service</numerusform>
            <numerusform>%n prints waiting for registration with the service</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n impressão aguardando novo login para registro no serviço</source>
        <translation>
            <numerusform>%n print waiting for a new sign-in for registration with the service</numerusform>
            <numerusform>%n prints waiting for a new sign-in for registration with the service</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n impressão recusada pelo serviço</source>
        <translation>
            <numerusform>%n print refused by the service</numerusform>
            <numerusform>%n prints refused by the service</numerusform>
        </translation>
    </message>
    <message>
        <source>O serviço se recusou a contar uma impressão do registro %1, feita em %2 (resposta %3). A folha já foi impressa e a impressão continua anotada nesta estação; avise o administrador do sistema.</source>
        <translation>The service refused to count a print of record %1, made at %2 (answer %3). The sheet has already been printed and the print stays noted on this workstation; tell the system administrator.</translation>
    </message>
    <message>
        <source>formato desconhecido</source>
        <translation>unknown format</translation>
    </message>
    <message>
        <source>O arquivo de impressões aguardando registro &quot;%1&quot; não pôde ser lido (%2) e foi guardado como &quot;%3&quot;. As impressões anotadas nele não foram enviadas ao serviço; entregue esse arquivo ao administrador.</source>
        <translation>The file of prints waiting for registration &quot;%1&quot; could not be read (%2) and was kept as &quot;%3&quot;. The prints noted in it were not sent to the service; hand that file to the administrator.</translation>
    </message>
    <message>
        <source>O arquivo de impressões aguardando registro &quot;%1&quot; não pôde ser lido (%2) nem guardado com outro nome. Ele não será alterado; as impressões desta sessão que o serviço não confirmar não ficarão anotadas.</source>
        <translation>The file of prints waiting for registration &quot;%1&quot; could not be read (%2) nor kept under another name. It will not be changed; prints of this session that the service does not confirm will not be noted.</translation>
    </message>
    <message>
        <source>Não foi possível gravar o arquivo de impressões aguardando registro &quot;%1&quot;: %2. As impressões não confirmadas pelo serviço ficam anotadas só até o programa ser fechado.</source>
        <translation>The file of prints waiting for registration &quot;%1&quot; could not be written: %2. Prints the service has not confirmed stay noted only until the program is closed.</translation>
    </message>
</context>
<context>
    <name>TPrintHistory</name>
    <message>
        <source>The print history &quot;%1&quot; cannot be written: %2.</source>
        <translation>The print history &quot;%1&quot; cannot be written: %2.</translation>
    </message>
    <message>
        <source>its folder cannot be made</source>
        <translation>its folder cannot be made</translation>
    </message>
</context>
<context>
    <name>TPrintRecords</name>
    <message>
        <source>não é um arquivo de impressões aguardando registro</source>
        <translation>not a file of prints waiting for registration</translation>
    </message>
    <message>
        <source>versão desconhecida do arquivo</source>
        <translation>unknown file version</translation>
    </message>
    <message>
        <source>entrada incompleta ou inválida</source>
        <translation>incomplete or invalid entry</translation>
    </message>
    <message>
        <source>linha danificada</source>
        <translation>damaged line</translation>
    </message>
</context>
<context>
    <name>TPrintSession</name>
    <message>
        <source>The download could not start.</source>
        <translation>The download could not start.</translation>
    </message>
    <message>
        <source>The print could not start.</source>
        <translation>The print could not start.</translation>
    </message>
    <message>
        <source>The print could not be handed over.</source>
        <translation>The print could not be handed over.</translation>
    </message>
</context>
<context>
    <name>TServiceCall</name>
    <message>
        <source>An unexpected error occurred.</source>
        <translation>An unexpected error occurred.</translation>
    </message>
</context>
<context>
    <name>TSettingsTool</name>
    <message>
        <source>vexloged-settings: %1, linha %2: %3; ignorada</source>
        <translation>vexloged-settings: %1, line %2: %3; skipped</translation>
    </message>
    <message>
        <source>recusada pelo serviço</source>
        <translation>refused by the service</translation>
    </message>
    <message>
        <source>aguardando novo login</source>
        <translation>waiting for a new sign-in</translation>
    </message>
    <message>
        <source>aguardando registro</source>
        <translation>waiting for registration</translation>
    </message>
    <message>
        <source>não chegou ao serviço</source>
        <translation>did not reach the service</translation>
    </message>
    <message>
        <source>sem resposta</source>
        <translation>no answer</translation>
    </message>
    <message>
        <source>erro do serviço</source>
        <translation>service error</translation>
    </message>
    <message>
        <source>recusada</source>
        <translation>refused</translation>
    </message>
    <message>
        <source>não é uma pasta</source>
        <translation>not a folder</translation>
    </message>
    <message>
        <source>%1 precisa de um valor</source>
        <translation>%1 needs a value</translation>
    </message>
    <message>
        <source>opção desconhecida &quot;%1&quot;</source>
        <translation>unknown option &quot;%1&quot;</translation>
    </message>
    <message>
        <source>este comando não aceita %1</source>
        <translation>this command does not take %1</translation>
    </message>
    <message>
        <source>o arquivo &quot;%1&quot; não pôde ser lido: %2</source>
        <translation>the file &quot;%1&quot; could not be read: %2</translation>
    </message>
    <message>
        <source>Nenhuma impressão aguardando registro em %1.</source>
        <translation>No prints waiting for registration in %1.</translation>
    </message>
    <message>
        <source>ID</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>Registro</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>Documento</source>
        <translation>Document</translation>
    </message>
    <message>
        <source>Feita em</source>
        <translation>Made at</translation>
    </message>
    <message>
        <source>Tentativas</source>
        <translation>Attempts</translation>
    </message>
    <message>
        <source>Situação</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Última resposta</source>
        <translation>Last answer</translation>
    </message>
    <message>
        <source>Impressão %1 do registro %2, feita em %3, recusada pelo serviço: %4</source>
        <translation>Print %1 of record %2, made at %3, refused by the service: %4</translation>
    </message>
    <message>
        <source>Remover do diário? O serviço não contará esta impressão. [s/N] </source>
        <translation>Remove from the journal? The service will not count this print. [y/N] </translation>
    </message>
    <message>
        <source>o diário tem entradas danificadas; nada foi removido</source>
        <translation>the journal has damaged entries; nothing was removed</translation>
    </message>
    <message>
        <source>nenhuma impressão %1 no diário</source>
        <translation>no print %1 in the journal</translation>
    </message>
    <message>
        <source>%1 impressões começam com %2; dê o id inteiro</source>
        <translation>%1 prints start with %2; give the whole id</translation>
    </message>
    <message>
        <source>a impressão %1 aguarda registro no serviço e não foi recusada; ela não é removida</source>
        <translation>print %1 is waiting for registration with the service and was not refused; it is not removed</translation>
    </message>
    <message>
        <source>Nada foi removido.</source>
        <translation>Nothing was removed.</translation>
    </message>
    <message>
        <source>o diário não pôde ser gravado: %1</source>
        <translation>the journal could not be written: %1</translation>
    </message>
    <message>
        <source>a impressão %1 mudou no diário enquanto isso; nada foi removido</source>
        <translation>print %1 changed in the journal in the meantime; nothing was removed</translation>
    </message>
    <message>
        <source>a impressão %1 foi removida do diário, mas o histórico não pôde ser gravado: %2</source>
        <translation>print %1 was removed from the journal, but the history could not be written: %2</translation>
    </message>
    <message>
        <source>Impressão %1 removida do diário; o histórico registra a remoção.</source>
        <translation>Print %1 removed from the journal; the history records the removal.</translation>
    </message>
    <message>
        <source>contada pelo serviço</source>
        <translation>counted by the service</translation>
    </message>
    <message>
        <source>recusada pelo serviço (%1)</source>
        <translation>refused by the service (%1)</translation>
    </message>
    <message>
        <source>não contada: aguardando novo login</source>
        <translation>not counted: waiting for a new sign-in</translation>
    </message>
    <message>
        <source>não contada: aguardando registro</source>
        <translation>not counted: waiting for registration</translation>
    </message>
    <message>
        <source>não contada: removida do diário por %1 em %2</source>
        <translation>not counted: removed from the journal by %1 on %2</translation>
    </message>
    <message>
        <source>desconhecida: o diário não pôde ser lido</source>
        <translation>unknown: the journal could not be read</translation>
    </message>
    <message>
        <source>contada pelo serviço depois da impressão</source>
        <translation>counted by the service after printing</translation>
    </message>
    <message>
        <source>--id precisa do id da folha inteiro ou dos seus 8 primeiros caracteres</source>
        <translation>--id needs the whole sheet id or its first 8 characters</translation>
    </message>
    <message>
        <source>--record precisa do número de um registro</source>
        <translation>--record needs a record number</translation>
    </message>
    <message>
        <source>--since precisa de uma data AAAA-MM-DD</source>
        <translation>--since needs a date YYYY-MM-DD</translation>
    </message>
    <message>
        <source>Impressa em</source>
        <translation>Printed at</translation>
    </message>
    <message>
        <source>Usuário</source>
        <translation>User</translation>
    </message>
    <message>
        <source>E-mail</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <source>Documento (id)</source>
        <translation>Document (id)</translation>
    </message>
    <message>
        <source>Impressora</source>
        <translation>Printer</translation>
    </message>
    <message>
        <source>Cópias</source>
        <translation>Copies</translation>
    </message>
    <message>
        <source>Páginas</source>
        <translation>Pages</translation>
    </message>
    <message>
        <source>Carimbo</source>
        <translation>Stamp</translation>
    </message>
    <message>
        <source>nenhuma impressão %1 no histórico</source>
        <translation>no print %1 in the history</translation>
    </message>
    <message>
        <source>Nenhuma impressão no histórico.</source>
        <translation>No prints in the history.</translation>
    </message>
    <message>
        <source>history não aceita &quot;%1&quot;</source>
        <translation>history does not take &quot;%1&quot;</translation>
    </message>
    <message>
        <source>journal forget precisa de um id</source>
        <translation>journal forget needs an id</translation>
    </message>
    <message>
        <source>o id da impressão é o da folha, inteiro ou os seus 8 primeiros caracteres</source>
        <translation>the print&apos;s id is the sheet&apos;s, whole or its first 8 characters</translation>
    </message>
    <message>
        <source>journal não conhece &quot;%1&quot;</source>
        <translation>journal does not know &quot;%1&quot;</translation>
    </message>
    <message>
        <source>a pasta &quot;%1&quot; não pode ser usada: %2</source>
        <translation>the folder &quot;%1&quot; cannot be used: %2</translation>
    </message>
    <message>
        <source>       vexloged-settings [--state DIR] journal [--json]
       vexloged-settings [--state DIR] journal forget ID [--yes]
       vexloged-settings [--state DIR] history [--id ID] [--record N] [--since AAAA-MM-DD]
                         [--nao-impressas] [--csv [--separator C]]

  journal           as impressões que o serviço ainda não contou: aguardando registro,
                    aguardando novo login ou recusadas pelo serviço (--json: em JSON)
  journal forget ID remove do diário uma impressão recusada, depois de acertada com o
                    serviço; pede confirmação (--yes não pede) e anota no histórico
  history           as impressões da conta e o desfecho de cada uma; --id com o id da
                    folha (inteiro ou os 8 primeiros caracteres), --record e --since
                    restringem, --nao-impressas só as contadas e não impressas
                    (abortadas ou canceladas), --csv para planilha (UTF-8 com BOM, o
                    separador do idioma ou o de --separator)
  --state DIR       a pasta de estado de outra conta (root); sem ela, a da própria conta
</source>
        <translation>       vexloged-settings [--state DIR] journal [--json]
       vexloged-settings [--state DIR] journal forget ID [--yes]
       vexloged-settings [--state DIR] history [--id ID] [--record N] [--since YYYY-MM-DD]
                         [--nao-impressas] [--csv [--separator C]]

  journal           the prints the service has not counted yet: waiting for registration,
                    waiting for a new sign-in or refused by the service (--json: as JSON)
  journal forget ID removes a refused print from the journal, once settled with the
                    service; asks for confirmation (--yes does not) and notes it in the history
  history           the account&apos;s prints and how each one ended; --id with the sheet id
                    (whole or its first 8 characters), --record and --since narrow them
                    down, --nao-impressas only those counted and not printed (aborted or
                    cancelled), --csv for a spreadsheet (UTF-8 with a byte-order mark, the
                    language&apos;s list separator or the one of --separator)
  --state DIR       the state folder of another account (root); without it, the account&apos;s own
</translation>
    </message>
    <message>
        <source>em aberto</source>
        <translation>open</translation>
    </message>
    <message>
        <source>não acompanhado</source>
        <translation>not followed</translation>
    </message>
    <message>
        <source>--separator é para --csv</source>
        <translation>--separator is for --csv</translation>
    </message>
    <message>
        <source>--separator precisa de um caractere (ou &quot;tab&quot;), que não seja aspas nem fim de linha</source>
        <translation>--separator needs one character (or &quot;tab&quot;), neither a quote nor an end of line</translation>
    </message>
    <message>
        <source>Desfecho</source>
        <translation>Outcome</translation>
    </message>
    <message>
        <source>Motivo</source>
        <translation>Reason</translation>
    </message>
    <message>
        <source>Desfecho em</source>
        <translation>Outcome at</translation>
    </message>
    <message>
        <source>Nenhuma impressão contada e não impressa.</source>
        <translation>No print counted and not printed.</translation>
    </message>
    <message>
        <source>uso:   vexloged-settings [--dir DIR] show
       vexloged-settings [--dir DIR] set-printer NAME

  show              mostra o nome de usuário e a impressora padrão lembrados, e
                    se há uma senha guardada (a senha nunca é mostrada)
  set-printer NAME  fixa a impressora padrão da estação; o nome de usuário fica
                    como está (um NAME vazio desfaz a fixação)
  --dir DIR         a pasta do programa com o VexloGED.ini e o VexloGED.cfg
                    (padrão: a pasta desta ferramenta)
</source>
        <translation>usage: vexloged-settings [--dir DIR] show
       vexloged-settings [--dir DIR] set-printer NAME

  show              print the remembered user name and default printer, and
                    whether a password is stored (the password is never shown)
  set-printer NAME  pin the workstation&apos;s default printer; the user name stays
                    as it is (an empty NAME clears the pin)
  --dir DIR         the program folder holding VexloGED.ini and VexloGED.cfg
                    (default: the folder of this tool)
</translation>
    </message>
    <message>
        <source>--dir precisa de uma pasta</source>
        <translation>--dir needs a folder</translation>
    </message>
    <message>
        <source>--state precisa de uma pasta</source>
        <translation>--state needs a folder</translation>
    </message>
    <message>
        <source>comando desconhecido &quot;%1&quot;</source>
        <translation>unknown command &quot;%1&quot;</translation>
    </message>
    <message>
        <source>nenhum comando dado</source>
        <translation>no command given</translation>
    </message>
    <message>
        <source>--state vale só para os comandos journal e history</source>
        <translation>--state is for journal and history</translation>
    </message>
    <message>
        <source>(nenhum)</source>
        <translation>(none)</translation>
    </message>
    <message>
        <source>Arquivo de preferências: %1</source>
        <translation>Settings file: %1</translation>
    </message>
    <message>
        <source>Arquivo de preferências: %1 (não existe: nada é lembrado)</source>
        <translation>Settings file: %1 (not present: nothing is remembered)</translation>
    </message>
    <message>
        <source>Nome do usuário: %1</source>
        <translation>User name: %1</translation>
    </message>
    <message>
        <source>Senha: não guardada</source>
        <translation>Password: not stored</translation>
    </message>
    <message>
        <source>Senha: guardada</source>
        <translation>Password: stored</translation>
    </message>
    <message>
        <source>Impressora padrão: %1</source>
        <translation>Default printer: %1</translation>
    </message>
    <message>
        <source>Impressora padrão de %1 desfeita.</source>
        <translation>Default printer of %1 cleared.</translation>
    </message>
    <message>
        <source>Impressora padrão de %1 definida como &quot;%2&quot;.</source>
        <translation>Default printer of %1 set to &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>show não aceita argumentos</source>
        <translation>show takes no arguments</translation>
    </message>
    <message>
        <source>set-printer aceita exatamente um nome de impressora</source>
        <translation>set-printer takes exactly one printer name</translation>
    </message>
</context>
<context>
    <name>TTrayIcon</name>
    <message>
        <source>Mostrar</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>Atualizar</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>Fechar</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>%1: ninguém conectado</source>
        <translation>%1: nobody signed in</translation>
    </message>
    <message>
        <source>%1: %2, 1 documento pendente</source>
        <translation>%1: %2, 1 pending document</translation>
    </message>
    <message>
        <source>%1: %2, %3 documentos pendentes</source>
        <translation>%1: %2, %3 pending documents</translation>
    </message>
</context>
<context>
    <name>TfrmGEDPrinterPrincipal</name>
    <message>
        <source>Aguarde, processando documentos pendentes...</source>
        <translation>Please wait, processing pending documents...</translation>
    </message>
    <message>
        <source>Aguarde, carregando documento para impressão ...</source>
        <translation>Please wait, loading the document for printing ...</translation>
    </message>
    <message>
        <source>Aguarde, abrindo o documento ...</source>
        <translation>Please wait, opening the document ...</translation>
    </message>
    <message>
        <source>&amp;Fechar</source>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source>&amp;Login</source>
        <translation>&amp;Log in</translation>
    </message>
    <message>
        <source>L&amp;ogOff</source>
        <translation>Log &amp;off</translation>
    </message>
    <message>
        <source>&amp;Imprimir</source>
        <translation>&amp;Print</translation>
    </message>
    <message>
        <source>GED - Vexlo - impressão de documentos</source>
        <translation>GED - Vexlo - document printing</translation>
    </message>
    <message>
        <source>Documento pendentes para impressão</source>
        <translation>Documents pending printing</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>&amp;Cancelar</source>
        <translation>Ca&amp;ncel</translation>
    </message>
    <message>
        <source>Atualização cancelada; a lista mostrada é a anterior.</source>
        <translation>Refresh canceled; the list shown is the previous one.</translation>
    </message>
    <message>
        <source>Cancelando ...</source>
        <translation>Canceling ...</translation>
    </message>
    <message>
        <source>O registro da impressão continua em segundo plano ...</source>
        <translation>The print&apos;s registration goes on in the background ...</translation>
    </message>
    <message>
        <source>Download cancelado; nada foi impresso nem contado.</source>
        <translation>Download canceled; nothing was printed or counted.</translation>
    </message>
    <message>
        <source>Registrando a impressão no serviço ...</source>
        <translation>Registering the print with the service ...</translation>
    </message>
    <message>
        <source>A impressão %1 aguarda na impressora %2: %3.
Cancelar o trabalho? A impressão continua contada.</source>
        <translation>The print %1 waits on the printer %2: %3.
Cancel the job? The print stays counted.</translation>
    </message>
    <message>
        <source>Impressão cancelada; nada foi impresso nem contado.</source>
        <translation>Print cancelled; nothing was printed or counted.</translation>
    </message>
    <message>
        <source>Iniciar com
a sessão</source>
        <translation>Start with
the session</translation>
    </message>
</context>
<context>
    <name>TfrmGED_Documento</name>
    <message>
        <source>Para iniciar impressão click no botão imprimir</source>
        <translation>To start printing click the print button</translation>
    </message>
    <message>
        <source>Não foi possível baixar o documento. Feche esta janela e tente imprimir de novo; nada foi impresso nem contado.</source>
        <translation>The document could not be downloaded. Close this window and try printing again; nothing was printed or counted.</translation>
    </message>
    <message>
        <source>Documento</source>
        <translation>Document</translation>
    </message>
    <message>
        <source>&amp;Imprimir</source>
        <translation>&amp;Print</translation>
    </message>
    <message>
        <source>Favor selecionar a impressora %1</source>
        <translation>Please select the printer %1</translation>
    </message>
    <message>
        <source>Preparando o carimbo ...</source>
        <translation>Preparing the stamp ...</translation>
    </message>
    <message>
        <source>Enviando para a impressora ...</source>
        <translation>Sending to the printer ...</translation>
    </message>
    <message>
        <source>Impressão cancelada; nada foi impresso nem contado.</source>
        <translation>Print cancelled; nothing was printed or counted.</translation>
    </message>
    <message>
        <source>A impressão já foi anotada e está sendo entregue; a janela fecha quando terminar.</source>
        <translation>The print is already noted and being handed to the printer; the window closes when it is done.</translation>
    </message>
    <message>
        <source>Impressões feitas nesta janela</source>
        <translation>Prints made in this window</translation>
    </message>
    <message>
        <source>Nº</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>Anotada</source>
        <translation>Noted</translation>
    </message>
    <message>
        <source>Cópias</source>
        <translation>Copies</translation>
    </message>
    <message>
        <source>Impressora</source>
        <translation>Printer</translation>
    </message>
    <message>
        <source>Trabalho</source>
        <translation>Job</translation>
    </message>
    <message>
        <source>Saída</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>Serviço</source>
        <translation>Service</translation>
    </message>
    <message>
        <source>Documento: %1</source>
        <translation>Document: %1</translation>
    </message>
    <message>
        <source>Páginas: %1</source>
        <translation>Pages: %1</translation>
    </message>
    <message>
        <source>Páginas do documento: %1</source>
        <translation>Pages of the document: %1</translation>
    </message>
    <message>
        <source>%1 de %2 impressões</source>
        <translation>%1 of %2 prints</translation>
    </message>
    <message>
        <source>Impressões feitas e permitidas: %1 de %2</source>
        <translation>Prints made and allowed: %1 of %2</translation>
    </message>
    <message>
        <source>Impressões feitas: %1, sem limite</source>
        <translation>Prints made: %1, no limit</translation>
    </message>
    <message>
        <source>Impressões feitas: %1; sem limite de impressões</source>
        <translation>Prints made: %1; no limit on prints</translation>
    </message>
    <message>
        <source>Impressora: nenhuma definida nesta estação</source>
        <translation>Printer: none set at this workstation</translation>
    </message>
    <message>
        <source>Impressora: nenhuma instalada</source>
        <translation>Printer: none installed</translation>
    </message>
    <message>
        <source>Impressora: %1</source>
        <translation>Printer: %1</translation>
    </message>
    <message>
        <source>Impressora em que o documento será impresso: %1</source>
        <translation>Printer the document will be printed on: %1</translation>
    </message>
    <message>
        <source>Fixada nesta estação</source>
        <translation>Pinned to this workstation</translation>
    </message>
    <message>
        <source>A impressora está fixada nesta estação de trabalho; o documento só sai nela.</source>
        <translation>The printer is pinned to this workstation; the document prints only on it.</translation>
    </message>
    <message>
        <source>Escolhida ao imprimir</source>
        <translation>Chosen when printing</translation>
    </message>
    <message>
        <source>A impressora pode ser escolhida na janela de impressão.</source>
        <translation>The printer can be chosen in the print dialog.</translation>
    </message>
    <message>
        <source>%1 (todas as páginas)</source>
        <translation>%1 (all pages)</translation>
    </message>
    <message>
        <source>%1 (páginas %2)</source>
        <translation>%1 (pages %2)</translation>
    </message>
    <message>
        <source>não entregue</source>
        <translation>not handed over</translation>
    </message>
    <message>
        <source>nº %1</source>
        <translation>no. %1</translation>
    </message>
    <message>
        <source>entregue</source>
        <translation>handed over</translation>
    </message>
    <message>
        <source>impressa</source>
        <translation>printed</translation>
    </message>
    <message>
        <source>entregue à impressora</source>
        <translation>delivered to the printer</translation>
    </message>
    <message>
        <source>não saiu: interrompida</source>
        <translation>did not come out: aborted</translation>
    </message>
    <message>
        <source>não saiu: cancelada</source>
        <translation>did not come out: cancelled</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>não saiu: %1</source>
        <translation>did not come out: %1</translation>
    </message>
    <message>
        <source>contada pelo serviço</source>
        <translation>counted by the service</translation>
    </message>
    <message>
        <source>aguardando no diário</source>
        <translation>waiting in the journal</translation>
    </message>
    <message>
        <source>registrando ...</source>
        <translation>registering ...</translation>
    </message>
    <message>
        <source>Impressão nº %1, anotada às %2; cópias: %3; impressora %4; trabalho: %5; saída: %6; serviço: %7</source>
        <translation>Print no. %1, noted at %2; copies: %3; printer %4; job: %5; output: %6; service: %7</translation>
    </message>
    <message>
        <source>sem notícia</source>
        <translation>no news yet</translation>
    </message>
    <message>
        <source>enviando ...</source>
        <translation>sending ...</translation>
    </message>
    <message>
        <source>na impressora ...</source>
        <translation>at the printer ...</translation>
    </message>
</context>
<context>
    <name>TfrmLogin</name>
    <message>
        <source>Acesso </source>
        <translation>Sign in </translation>
    </message>
    <message>
        <source>Usuario</source>
        <translation>User</translation>
    </message>
    <message>
        <source>Senha</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancela</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>Usuario ou senha incorreta ...</source>
        <translation>Incorrect user or password ...</translation>
    </message>
    <message>
        <source>A resposta do serviço ao login não pôde ser lida: tem mais de %1 níveis aninhados.</source>
        <translation>The service&apos;s answer to the sign-in could not be read: it has more than %1 nested levels.</translation>
    </message>
    <message>
        <source>O endereço do serviço respondeu com algo que não é um login (uma página de acesso à rede ou um proxy). Ninguém entrou.</source>
        <translation>The service&apos;s address answered with something that is not a sign-in (a network login page or a proxy). Nobody signed in.</translation>
    </message>
</context>
</TS>
