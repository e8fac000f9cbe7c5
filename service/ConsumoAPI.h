#pragma once

#include "FDMemTable.h"
#include "RestClient.h"

#include <QBuffer>
#include <QString>
#include <memory>
#include <optional>
#include <rapidjson/document.h>

// The request kind; it selects the service route. Ordinals are part of the contract.
enum tpDados : int {
    tNenhum = 0,
    tGedLogin = 1,
    tGedGenerico = 2,
    tGedAdionaImpressaoDocumento = 3,
    tgedDownLoad = 4,
};

// One request to the document service. An instance serves one request operation;
// request operations never throw, they answer their plain error value.
// Threads: one at a time, the call's worker it was made on.
class TConsumoAPI {
public:
    TConsumoAPI();
    ~TConsumoAPI();
    TConsumoAPI(const TConsumoAPI&) = delete;
    TConsumoAPI& operator=(const TConsumoAPI&) = delete;

    bool Login(const QString& AUsuario, const QString& ASenha);
    bool Get();
    // The answer's bytes on 200 (positioned at the start), none on another completed
    // status, an empty stream when the request failed. AProgress, when given, hears of the
    // bytes as they arrive.
    std::unique_ptr<QBuffer> GetStream(const TransferProgress& AProgress = {});
    // As GetStream, with the bytes of a 200 answer in a private temporary file (OpenPrivateTempFile)
    // instead of memory, positioned at the start; in memory when no such file can be made. A
    // file the disk cannot take fails the request: an empty stream.
    std::unique_ptr<QIODevice> GetFile(const TransferProgress& AProgress = {});
    int Post(const QString& AJSONString);
    // The table forms send the table as JSON; a table that cannot be converted fails with
    // VexloError before anything is sent.
    int Post(const TFDMemTable& ADataSet);
    QString PostResultString(const QString& AJSONString);
    bool Put(const QString& AJSONString);
    bool Put(const TFDMemTable& ADataSet);
    QString PutResultString(const QString& AJSONString);
    QString Delete(const QString& AJSONString);

    // The last answer text as a new table; conversion errors reach the caller as VexloError.
    std::unique_ptr<TFDMemTable> FDMemTable() const;
    // The last answer text parsed anew on each call; none when it is not JSON.
    std::unique_ptr<rapidjson::Document> JSONValue() const;

    // The last answer read as text (a file's bytes are not), decoded on the first call.
    QString ResponseString() const;
    QString TokenCompany() const { return FTokenCompany; }
    void setTokenCompany(const QString& value) { FTokenCompany = value; }
    QString TokenAuth() const { return FTokenAuth; }
    void setTokenAuth(const QString& value) { FTokenAuth = value; }
    tpDados TipoConsulta() const { return FTipoConsulta; }
    void setTipoConsulta(tpDados value) { FTipoConsulta = value; }
    QString BaseURL() const { return FBaseURL; }
    void setBaseURL(const QString& value) { FBaseURL = value; }
    QString Params() const { return FParams; }
    void setParams(const QString& value) { FParams = value; }

    // The last answer (status, headers, bytes), for callers that need more than the result.
    const RestResponse& Response() const { return *RESTResponse; }
    // How the last request operation ended: why no answer came, or the status of the answer
    // that came (500 and above included, which the operations count as failures); 0 for none.
    TransportFailure LastTransportFailure() const { return FLastTransportFailure; }
    int LastStatus() const { return FLastStatus; }

private:
    QString GetURL() const;
    QString GetPutURL() const;
    std::unique_ptr<rapidjson::Document> GetJSONValue() const;

    // What one request carries besides its address and method.
    struct SendOptions {
        std::optional<QString> body; // sent as UTF-8 JSON when given
        bool stream = false; // a file's bytes: kept as bytes, not as the answer text
        bool login = false; // Basic credentials (usuario, senha) in place of the bearer token
        QString usuario;
        QString senha;
        TransferProgress progress;
        QIODevice* sink = nullptr; // where a 200 answer's bytes go, instead of memory

        static SendOptions withBody(const QString& json)
        {
            SendOptions options;
            options.body = json;
            return options;
        }
    };

    // Runs one request; false on a transport failure, a sixth redirect, a refused header
    // value or a status of 500 or above.
    bool send(const QString& url, const QByteArray& method, const SendOptions& options);

    std::unique_ptr<RestClient> RESTClient;
    std::unique_ptr<RestRequest> RESTRequest;
    std::unique_ptr<RestResponse> RESTResponse;
    // The last answer read as text, sharing its bytes with RESTResponse until the next request;
    // its text once asked for. A table reads UTF-8 bytes without decoding them.
    RestResponse FTextAnswer;
    mutable std::optional<QString> FResponseString;
    QString FTokenCompany;
    QString FTokenAuth;
    tpDados FTipoConsulta = tNenhum;
    QString FBaseURL;
    QString FParams;
    TransportFailure FLastTransportFailure = TransportFailure::None;
    int FLastStatus = 0;
};
